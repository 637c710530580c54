#pragma once
// The checking program's report: one line per finding, printed as it is made, each OK, WARN
// (works, but slower or less safe than it should be) or FAIL (the dialog cannot work so), with
// what is wrong and how to mend it. The program's exit code is 0 only without a FAIL.
#include <string>

class CheckReport {
public:
    void Ok(const std::string& subject, const std::string& finding);
    void Warn(const std::string& subject, const std::string& finding, const std::string& mend);
    void Fail(const std::string& subject, const std::string& finding, const std::string& mend);
    bool Passed() const { return failures_ == 0; }
    int Failures() const { return failures_; }
    int Warnings() const { return warnings_; }

private:
    void Print(const char* status, const std::string& subject, const std::string& finding, const std::string& mend);
    int failures_ = 0;
    int warnings_ = 0;
};
