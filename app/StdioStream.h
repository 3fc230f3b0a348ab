#pragma once
// An output stream onto a C stream (stdout, stderr), as std::cout and
// std::cerr are: the same buffering and the same order beside printf. The
// streams of <iostream> are built at every start of the program, a login
// script's "dirmail ?" included; these only where a report needs them.

#include <cstdio>
#include <ostream>
#include <streambuf>

namespace app {

class StdioBuf : public std::streambuf {
public:
    explicit StdioBuf(std::FILE* file) : file_(file) {}

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        return std::fputc(ch, file_) == EOF ? traits_type::eof() : ch;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<size_t>(count), file_));
    }
    int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

private:
    std::FILE* file_;
};

class StdioStream : public std::ostream {
public:
    explicit StdioStream(std::FILE* file) : std::ostream(nullptr), buf_(file) { rdbuf(&buf_); }

private:
    StdioBuf buf_;
};

} // namespace app
