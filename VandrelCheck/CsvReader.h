#pragma once
// Reads CSV text as spreadsheets write it (RFC 4180): fields separated by commas, records by
// CR LF or LF; a field in double quotes may hold commas, line breaks and "" for one quote.
// A UTF-8 byte-order mark at the start is skipped. The text comes in blocks from a source, so
// a file of any size is read in constant memory. Platform-free.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct CsvField {
    std::string text;
    bool quoted = false;  // "" is an empty text; an empty field without quotes is no value
};

class CsvReader {
public:
    // `read` fills up to `size` bytes at `into` and returns how many; 0 at the end.
    using Source = std::function<size_t(char* into, size_t size)>;
    explicit CsvReader(Source read);

    // The next record's fields; false at the end of the text. Throws Exception when a quoted
    // field is never closed or a closing quote is followed by anything but a separator.
    bool Next(std::vector<CsvField>& fields);
    // The line the last record began on, counted from 1.
    int Line() const { return recordLine_; }

private:
    int Peek();
    int Take();
    Source read_;
    std::vector<char> buffer_;
    size_t at_ = 0, end_ = 0;
    bool finished_ = false;
    bool started_ = false;
    int line_ = 1;
    int recordLine_ = 0;
};
