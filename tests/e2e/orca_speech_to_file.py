"""A speech output for Orca that speaks nothing: it writes each text Orca would say,
one a line, to the file named by $ZEDIX_ORCA_TRANSCRIPT. No speech server is
involved, so Orca cannot hang on one, and a test reads what was said as it comes.
Orca loads it as its speech server factory (see test_accessibility.py)."""

import os

from orca import speechserver


def _write(text):
    if not text:
        return
    path = os.environ.get("ZEDIX_ORCA_TRANSCRIPT")
    if not path:
        return
    with open(path, "a", encoding="utf-8") as out:
        out.write(" ".join(str(text).split()) + "\n")


class SpeechServer(speechserver.SpeechServer):
    _active = None

    @staticmethod
    def getFactoryName():
        return "Zedix transcript"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._active is None:
            SpeechServer._active = SpeechServer()
            _write("[orca écoute]")
        return SpeechServer._active

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._active = None

    def getInfo(self):
        return ["Zedix transcript", "transcript"]

    def getVoiceFamilies(self):
        return []

    def speak(self, text=None, acss=None, interrupt=True):
        _write(text)

    def speakCharacter(self, character, acss=None):
        _write(character)

    def speakKeyEvent(self, event, acss=None):
        pass

    def sayAll(self, utteranceIterator, progressCallback):
        for context, acss in utteranceIterator:
            _write(context.utterance)

    def stop(self):
        pass

    def shutdown(self):
        pass

    def reset(self, text=None, acss=None):
        pass


if __name__ == "__main__":
    # Orca started as /usr/bin/orca does, less its refusal to run beside another
    # Orca of the same account: on a machine shared by test runs, each in its own
    # X server and accessibility bus, one run's Orca would stop the next one's.
    # Argument: the preferences folder (which names this module as the factory).
    import sys
    from orca import orca

    manager = orca.getSettingsManager()
    manager.activate(sys.argv[1], {})
    sys.path.insert(0, manager.getPrefsDir())
    sys.exit(orca.main())
