#include "VandrelCheck/CsvReader.h"

#include "platform/Exception.h"

namespace {
constexpr int kEnd = -1;
constexpr size_t kBlock = 1 << 16;
}  // namespace

CsvReader::CsvReader(Source read) : read_(std::move(read)), buffer_(kBlock) {}

int CsvReader::Peek() {
    if (at_ == end_) {
        if (finished_) return kEnd;
        end_ = read_(buffer_.data(), buffer_.size());
        at_ = 0;
        if (end_ == 0) {
            finished_ = true;
            return kEnd;
        }
    }
    return static_cast<unsigned char>(buffer_[at_]);
}

int CsvReader::Take() {
    int c = Peek();
    if (c != kEnd) ++at_;
    if (c == '\n') ++line_;
    return c;
}

bool CsvReader::Next(std::vector<CsvField>& fields) {
    fields.clear();
    if (!started_) {
        started_ = true;
        const char bom[] = "\xEF\xBB\xBF";
        if (Peek() == 0xEF) {
            for (int i = 0; i < 3; ++i)
                if (Take() != static_cast<unsigned char>(bom[i])) throw Exception("The file begins with a broken byte-order mark");
        }
    }
    if (Peek() == kEnd) return false;
    recordLine_ = line_;
    CsvField field;
    for (;;) {
        int c = Take();
        if (c == '"' && field.text.empty() && !field.quoted) {
            field.quoted = true;
            for (;;) {
                c = Take();
                if (c == kEnd) throw Exception("Line " + std::to_string(recordLine_) + ": a quoted field is never closed");
                if (c == '"') {
                    if (Peek() != '"') break;
                    Take();
                }
                field.text += static_cast<char>(c);
            }
            c = Take();
            if (c != ',' && c != '\n' && c != '\r' && c != kEnd)
                throw Exception("Line " + std::to_string(line_) + ": a closing quote is followed by more text");
        }
        if (c == ',') {
            fields.push_back(std::move(field));
            field = CsvField();
            continue;
        }
        if (c == '\r' && Peek() == '\n') c = Take();
        if (c == '\n' || c == '\r' || c == kEnd) {
            fields.push_back(std::move(field));
            return true;
        }
        field.text += static_cast<char>(c);
    }
}
