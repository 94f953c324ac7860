// Answers for the file dialog in tests, so that no dialog waits for a person.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/filedialog.h"

// While it lives, every file dialog is recorded and answered with the next
// of Answers ("" cancels; once they run out, every dialog is cancelled).
class FileDialogAnswers {
public:
    struct Question {
        std::string Title;
        std::string InitialName;
        int Open;
    };

    explicit FileDialogAnswers(std::vector<std::string> Given = {}) : Answers(Given.begin(), Given.end()) {
        SetFileDialogHook([this](const char* Title, const char* InitialName, int Open) {
            Questions.push_back({Title, InitialName, Open});
            if (Answers.empty()) return std::string();
            std::string Answer = Answers.front();
            Answers.pop_front();
            return Answer;
        });
    }
    ~FileDialogAnswers() { SetFileDialogHook(nullptr); }
    FileDialogAnswers(const FileDialogAnswers&) = delete;
    FileDialogAnswers& operator=(const FileDialogAnswers&) = delete;

    std::vector<Question> Questions;
    std::deque<std::string> Answers;
};
