#pragma once
// The page opened in the desktop's default browser, as the menu entry wants it.
#include <string>

namespace bilan {

// The class's name as a teacher knows it, from the class folder: the folder that
// holds Eleves/TAVEX/ ("/srv/classe/CM1-B/Eleves/TAVEX/" gives "CM1-B"), or the
// class folder's own name when it is called otherwise. Empty for the home folder,
// which names a person, not a class.
std::string classNameOf(const std::string& folder, const std::string& home);

// Where --ouvrir writes the page when no --html is given: the user's cache folder,
// one file per class. Makes the folder (private) when it is missing.
std::string cachedPagePath(const std::string& className);
// Where --ouvrir --eleve writes the family's page: one fixed file of that folder,
// named after nothing the user typed.
std::string cachedFamilyPagePath();

// Opens the file with the desktop's handler for its type, through GIO: no shell and
// no command line is made here. False with the reason in French otherwise.
bool openInBrowser(const std::string& path, std::string& failure);

// A page that says in plain French why no report could be made, for a teacher who
// started the report from the menu and has no terminal to read.
std::string failurePage(const std::string& message, const std::string& folder);

}  // namespace bilan
