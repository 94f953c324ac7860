// helptypes: the help library as data, the one more thing besides types.h
// that the game and the platform layer share: the game reads the library
// (helplibrary.h), the platform's help window shows it.
#pragma once

#include <string>
#include <vector>

struct HelpPanel {
    int Number = 0;
    int Level = 1;       // depth in the index, from 1
    std::string Title;
    std::string Body;    // Markdown, without leading and trailing blank lines
    int Line = 0;        // line of its %panel in the file
};

struct HelpLibrary {
    std::vector<HelpPanel> Panels;   // in index order
};
