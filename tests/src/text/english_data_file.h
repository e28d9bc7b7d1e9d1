// tests/src/text/english_data_file.h — the English texts as their data file holds them.
#pragma once
#include <fstream>
#include <string>
#include <vector>

// One text per line, with "\n" read as the line feed it stands for.
inline std::vector<std::string> EnglishDataFileTexts() {
    std::ifstream in(std::string(VALLORN_SOURCE_DIR) + "/src/text/english_texts.txt", std::ios::binary);
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
        for (std::size_t at; (at = line.find("\\n")) != std::string::npos;) line.replace(at, 2, "\n");
        texts.push_back(line);
    }
    return texts;
}
