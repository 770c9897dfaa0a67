/*
 * Turns the program's arguments into display options and an outcome, and builds the French help
 * text. parseCommandLine reads the arguments in order and sets one flag per known option. The
 * first unknown argument stops it and returns a refusal with a message.
 */
#include "app/command_line.h"

// On a refusal, flags set by earlier arguments remain in the result, and later arguments are never
// read.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  for (const std::string& argument : arguments) {
    if (argument == "--plein-ecran") {
      parsed.options.fullScreen = true;
    } else if (argument == "--contraste") {
      parsed.options.highContrast = true;
    } else if (argument == "--tactile") {
      parsed.options.touch = true;
    } else if (argument == "--help" || argument == "-h") {
      // Only the outcome changes here: parsing goes on, so options after --help are still set.
      parsed.outcome = ParsedCommandLine::Outcome::Help;
    } else {
      // Refused even after --help: a mistyped command line should be seen as such.
      parsed.outcome = ParsedCommandLine::Outcome::Refused;
      // "-x" gives "option inconnue : -x"; "foo" gives "argument inattendu : foo", as does an
      // empty argument, which is tested before its first character is read.
      parsed.error = (!argument.empty() && argument[0] == '-' ? "option inconnue : " : "argument inattendu : ") +
                     argument;
      return parsed;
    }
  }
  return parsed;
}

std::string usageText(const std::string& program) {
  return "Utilisation : " + program +
         " [--plein-ecran] [--contraste] [--tactile]\n"
         "Exercices de soustraction par compléments successifs.\n"
         "\n"
         "  --plein-ecran   au tableau : la fenêtre couvre tout l'écran et l'exercice\n"
         "                  est agrandi autant qu'il le peut\n"
         "  --contraste     couleurs très contrastées\n"
         "  --tactile       sur tablette : un clavier à l'écran à côté de l'exercice, pour\n"
         "                  jouer et s'inscrire au doigt ou au stylet (--plein-ecran le\n"
         "                  montre aussi)\n"
         "  -h, --help      affiche cette aide et quitte\n"
         "\n"
         "Sans option, la fenêtre garde sa taille ; sur un écran trop petit pour elle,\n"
         "elle se réduit d'elle-même pour tenir entière.\n";
}
