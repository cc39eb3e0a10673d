// stream callbacks, obri_printf and its kin, input callbacks.

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/callback/obri_io.h"

namespace {

// Keeps what it is handed and answers a fixed number.
struct capture : output_callback {
    std::string *text;
    int answer;
    int flushes = 0;
    // The default answer of 1 counts as having written the text, so the runtime stays out unless a
    // test asks for 0 or less.
    capture(FILE *fp, std::string *t, int a = 1) : output_callback(fp), text(t), answer(a) {}
    int print_string(char const *s) override {
        *text += s;
        return answer;
    }
};

// Overrides write_data only: print_string comes from the base.
struct raw_capture : output_callback {
    std::string *text;
    int *flushes;
    raw_capture(FILE *fp, std::string *t, int *f = nullptr) : output_callback(fp), text(t), flushes(f) {}
    // The base print_string ends up here with the characters of the string. The text takes size *
    // count bytes, but the answer is the number of items, as with fwrite.
    int write_data(void const *data, int size, int count) override {
        text->append((char const *)data, (size_t)size * count);
        return count;
    }
    // Answers 5 so that a caller can tell whether the callback's own answer leaks into the result
    // of obri_fflush, which is expected to be 0.
    int flush() override {
        if (flushes)
            ++*flushes;
        return 5;
    }
};

// What the runtime wrote to a temporary file.
std::string contents(FILE *fp) {
    // The flush comes first so that buffered output is in the file before its length is taken. The
    // rewind and the final seek are also what C requires between writing and reading on one
    // stream, and the seek leaves the position at the end, so later output is appended.
    fflush(fp);
    long end = ftell(fp);
    rewind(fp);
    std::string s((size_t)end, '\0');
    size_t got = fread(s.data(), 1, (size_t)end, fp);
    s.resize(got);
    fseek(fp, 0, SEEK_END);
    return s;
}

class ObriIo : public ::testing::Test {
protected:
    FILE *file = nullptr;
    FILE *other = nullptr;
    void SetUp() override {
        file = tmpfile();
        other = tmpfile();
        ASSERT_NE(file, nullptr);
        ASSERT_NE(other, nullptr);
    }
    // The callback lists are shared by all tests, so they are emptied here. That happens before
    // the files are closed: a callback left behind would name a dead stream and point to locals of
    // a finished test.
    void TearDown() override {
        get_output_callback_list().clear();
        get_input_callback_list().clear();
        fclose(file);
        fclose(other);
    }
};

TEST_F(ObriIo, TwoCallbacksOnStdoutBothReceiveEveryLine) {
    std::string a, b;
    add_obri_output_cb(new capture(stdout, &a));
    add_obri_output_cb(new capture(stdout, &b));
    // The real standard output is caught as well. An empty catch shows that the positive answers
    // of the callbacks kept the runtime from writing the lines a second time.
    testing::internal::CaptureStdout();
    EXPECT_EQ(obri_printf("line %d\n", 1), 7);
    EXPECT_EQ(obri_printf("line %d\n", 2), 7);
    std::string runtime = testing::internal::GetCapturedStdout();
    EXPECT_EQ(a, "line 1\nline 2\n");
    EXPECT_EQ(b, "line 1\nline 2\n");
    EXPECT_EQ(runtime, "");
}

// The same rules on a file, where what the runtime wrote can be read back.
TEST_F(ObriIo, WhoWritesTable) {
    // The runtime writes only when no callback of the stream answers above 0. With {0, 1} the 1 is
    // enough to keep it out; with {-4, 0} nothing is above 0, so it writes although both callbacks
    // were handed the text. The printed length, 3 for "abc", is the result in each row.
    struct row {
        char const *name;
        std::vector<int> answers;  // the answers of the callbacks registered
        bool on_other_stream;      // the callbacks serve another stream than the one printed to
        bool runtime_writes;
    };
    row const rows[] = {
        {"no callback", {}, false, true},
        {"one answering 3", {3}, false, false},
        {"two answering 1 and 2", {1, 2}, false, false},
        {"one answering 0, one 1", {0, 1}, false, false},
        {"all answering 0", {0, 0}, false, true},
        {"negative and 0", {-4, 0}, false, true},
        {"callbacks on another stream only", {5, 5}, true, true},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        FILE *fp = tmpfile();
        // Sized before the callbacks are made, because each one keeps the address of its element
        // and a growing vector would move them.
        std::vector<std::string> got(r.answers.size());
        for (size_t i = 0; i < r.answers.size(); ++i)
            add_obri_output_cb(new capture(r.on_other_stream ? other : fp, &got[i], r.answers[i]));
        EXPECT_EQ(obri_fprintf(fp, "%s", "abc"), 3);
        EXPECT_EQ(contents(fp), r.runtime_writes ? "abc" : "");
        for (size_t i = 0; i < r.answers.size(); ++i)
            EXPECT_EQ(got[i], r.on_other_stream ? "" : "abc") << i;
        // Emptied inside the loop, before fp is closed and got goes away, so that no callback of
        // this row is met by the next.
        get_output_callback_list().clear();
        fclose(fp);
    }
}

// Separates two results: the list's print_string gives the largest answer, while obri_fprintf
// gives the text length once some answer is positive. For {1, 9, 4} that is 9 against 4.
TEST_F(ObriIo, TheLargestAnswerOfTheCallbacksIsTheResult) {
    struct row {
        std::vector<int> answers;
        int result;
    };
    row const rows[] = {{{1, 9, 4}, 9}, {{2}, 2}, {{0, 6}, 6}, {{-1, 3}, 3}};
    char const data[] = "abcd";
    for (row const &r : rows) {
        std::vector<std::string> got(r.answers.size());
        for (size_t i = 0; i < r.answers.size(); ++i)
            add_obri_output_cb(new capture(file, &got[i], r.answers[i]));
        // through print_string: obri_fprintf answers the length when any answer is above 0
        EXPECT_EQ(obri_fprintf(file, "abcd"), 4);
        // through write_data (the base calls print_string and answers the count): the largest
        EXPECT_EQ(get_output_callback_list().print_string(file, "x"), r.result);
        // Stays 4 in each row, whatever print_string answered, because the base write_data answers
        // the item count.
        EXPECT_EQ(obri_fwrite(data, 1, 4, file), 4);
        get_output_callback_list().clear();
    }
    EXPECT_EQ(contents(file), "");
}

TEST_F(ObriIo, ACallbackForAnotherStreamDoesNotStopStdout) {
    std::string elsewhere;
    add_obri_output_cb(new capture(stderr, &elsewhere));
    testing::internal::CaptureStdout();
    EXPECT_EQ(obri_printf("to stdout %s\n", "too"), 14);
    std::string runtime = testing::internal::GetCapturedStdout();
    EXPECT_EQ(runtime, "to stdout too\n");
    EXPECT_EQ(elsewhere, "");
}

TEST_F(ObriIo, FormattingTable) {
    // The ends differ from the filling, so a piece cut off or repeated at either end shows in the
    // comparison.
    std::string long_arg(5000, 'x');
    long_arg[0] = 'A';
    long_arg[4999] = 'Z';
    // 3000 blanks and the "w" make the 3001 characters that the width in "%3001s" asks for.
    std::string long_width(3000, ' ');
    long_width += "w";
    std::string text;
    add_obri_output_cb(new capture(file, &text));
    // The printing happens while the arguments are evaluated, so text is already filled when the
    // body compares it. An empty expectation stands for a result of -1 instead of a length of 0.
    // Clearing text lets the next case start from nothing.
    auto check = [&](char const *name, int result, std::string const &expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(result, expected.empty() ? -1 : (int)expected.size());
        EXPECT_EQ(text, expected);
        text.clear();
    };
    check("plain", obri_fprintf(file, "hello"), "hello");
    check("percent", obri_fprintf(file, "100%%"), "100%");
    check("two percents", obri_fprintf(file, "%%%%"), "%%");
    check("int and long", obri_fprintf(file, "%d %ld %lld", -3, 40L, 5000000000LL), "-3 40 5000000000");
    check("double", obri_fprintf(file, "%g %.3f %e", 0.5, 2.0, 1e10), "0.5 2.000 1.000000e+10");
    // Each star takes its width from the arguments: 5 pads 42 on the left to "   42", and 3 with
    // the minus sign pads "a" on the right to "a  ".
    check("star", obri_fprintf(file, "[%*d|%-*s]", 5, 42, 3, "a"), "[   42|a  ]");
    check("char and hex", obri_fprintf(file, "%c%x%X%o", 'q', 255, 255, 8), "qffFF10");
    check("long string", obri_fprintf(file, "<%s>", long_arg.c_str()), "<" + long_arg + ">");
    check("long string with width", obri_fprintf(file, "%3001s", "w"), long_width);
    check("many pieces",
          obri_fprintf(file, "%s%s%s", long_arg.c_str(), long_arg.c_str(), long_arg.c_str()),
          long_arg + long_arg + long_arg);
    // Follows a text of 15000 characters, so anything left over from it would show behind the "7".
    check("after growth, short again", obri_fprintf(file, "%d", 7), "7");
    check("empty", obri_fprintf(file, "%s", ""), "");
    EXPECT_EQ(contents(file), "");
}

TEST_F(ObriIo, EmptyPrintfAnswersMinusOneAndWritesNothing) {
    std::string text;
    int calls = 0;
    // Counts the calls because handing out an empty string would leave text unchanged and go
    // unnoticed.
    struct counting : capture {
        int *calls;
        counting(std::string *t, int *c) : capture(stdout, t), calls(c) {}
        int print_string(char const *s) override {
            ++*calls;
            return capture::print_string(s);
        }
    };
    add_obri_output_cb(new counting(&text, &calls));
    EXPECT_EQ(obri_printf("%s", ""), -1);
    EXPECT_EQ(calls, 0);
    get_output_callback_list().clear();
    EXPECT_EQ(obri_fprintf(file, "%s", ""), -1);
    EXPECT_EQ(contents(file), "");
}

TEST_F(ObriIo, AnswersMinusOneWhenNothingWasWritten) {
    // A callback answering 0 leaves the writing to the runtime, which writes nothing to a
    // stream opened for reading only and answers a negative count.
    FILE *ro = fopen("/dev/null", "r");
    ASSERT_NE(ro, nullptr);
    std::string t;
    add_obri_output_cb(new capture(ro, &t, 0));
    // The callback is handed the "x", but its 0 leaves the result to the runtime's failed write,
    // so the answer is -1 and not the length 1.
    EXPECT_EQ(obri_fprintf(ro, "x"), -1);
    EXPECT_EQ(t, "x");
    get_output_callback_list().clear();
    fclose(ro);
}

TEST_F(ObriIo, ALongStringIsHandedOutWhole) {
    std::string text;
    add_obri_output_cb(new capture(stdout, &text));
    std::string arg(70000, 'k');
    // Twice 70000 characters and the bar between them give 140001. The callback appends whatever
    // it is handed, so the comparison covers the order and completeness of the text.
    EXPECT_EQ(obri_printf("%s|%s", arg.c_str(), arg.c_str()), 140001);
    EXPECT_EQ(text, arg + "|" + arg);
}

TEST_F(ObriIo, OutputCallbackMayPrintAgain) {
    // A callback that prints (to another stream) from inside print_string does not spoil the
    // text being handed out to the next callback.
    std::string first, second, log;
    struct echo : output_callback {
        std::string *text;
        FILE *to;
        echo(FILE *fp, std::string *t, FILE *o) : output_callback(fp), text(t), to(o) {}
        int print_string(char const *s) override {
            // The 3000 characters make the nested text far longer than the outer "payload 1", so
            // formatting both in one shared buffer would overwrite or move the text still being
            // handed out.
            std::string big(3000, 'e');
            obri_fprintf(to, "echo %s %s", big.c_str(), s);
            *text += s;
            return 1;
        }
    };
    add_obri_output_cb(new capture(file, &second));
    add_obri_output_cb(new echo(file, &first, other));
    // Serves the stream that echo prints to. The nested print must go to a stream other than
    // echo's own, or echo would be called again from inside itself without end.
    add_obri_output_cb(new capture(other, &log));
    EXPECT_EQ(obri_fprintf(file, "payload %d", 1), 9);
    EXPECT_EQ(first, "payload 1");
    EXPECT_EQ(second, "payload 1");
    EXPECT_EQ(log, "echo " + std::string(3000, 'e') + " payload 1");
}

// The base expresses each of the two methods through the other, so a callback that overrides
// either one receives output from both kinds of call.
TEST_F(ObriIo, DefaultPrintStringAndWriteDataMeet) {
    std::string via_write, via_print;
    add_obri_output_cb(new raw_capture(file, &via_write));
    EXPECT_EQ(obri_fprintf(file, "%s-%d", "ab", 12), 5);  // base print_string -> write_data
    EXPECT_EQ(via_write, "ab-12");
    get_output_callback_list().clear();

    add_obri_output_cb(new capture(file, &via_print));
    // There is no terminating null here, so the base write_data has to bound the text by size and
    // count before print_string can take it as a string.
    char const data[] = {'x', 'y', 'z'};
    EXPECT_EQ(obri_fwrite(data, 1, 3, file), 3);  // base write_data -> print_string, answers count
    EXPECT_EQ(obri_putc('!', file), 1);
    EXPECT_EQ(via_print, "xyz!");
    EXPECT_EQ(contents(file), "");
}

TEST_F(ObriIo, PutcFwriteAndFlushFallBackToTheRuntime) {
    EXPECT_EQ(obri_putc('a', file), 1);
    char const data[] = "bcdef";
    EXPECT_EQ(obri_fwrite(data, 1, 5, file), 5);
    // Two items of two bytes write "bcde" but answer 2, the number of items. The file therefore
    // holds "a", "bcdef" and "bcde" in a row.
    EXPECT_EQ(obri_fwrite(data, 2, 2, file), 2);
    EXPECT_EQ(obri_fflush(file), 0);
    EXPECT_EQ(contents(file), "abcdefbcde");
}

// The first two callbacks share one counter, so 2 means that both were called. Their answers of 5
// do not reach the caller.
TEST_F(ObriIo, FlushCallsEveryCallbackOfTheStreamAndAnswersZero) {
    std::string t;
    int flushes = 0, elsewhere = 0;
    add_obri_output_cb(new raw_capture(file, &t, &flushes));
    add_obri_output_cb(new raw_capture(file, &t, &flushes));
    add_obri_output_cb(new raw_capture(other, &t, &elsewhere));
    EXPECT_EQ(obri_fflush(file), 0);
    EXPECT_EQ(flushes, 2);
    EXPECT_EQ(elsewhere, 0);
}

// With neither a callback nor a stream to write to, the result is the same -1 as for a print that
// wrote nothing.
TEST_F(ObriIo, OutputToANullStreamWithoutCallbackIsDropped) {
    EXPECT_EQ(obri_fprintf(nullptr, "nothing"), -1);
    EXPECT_EQ(obri_putc('x', nullptr), -1);
}

// ---------------------------------------------------------------- input

struct scripted_input : input_callback {
    char const *text;
    size_t pos = 0;
    int cleared = 0;
    scripted_input(FILE *fp, char const *t) : input_callback(fp), text(t) {}
    // The cast keeps characters above 127 from coming out negative and being taken for the -1 of
    // the end. At the end pos stays where it is, so further reads answer -1 again.
    int do_getc() override { return text[pos] ? (unsigned char)text[pos++] : -1; }
    // Only steps back: the next read gives the script's own character, not c. At the start there
    // is nothing to step over, yet c is still answered.
    int do_ungetc(int c) override {
        if (pos > 0)
            --pos;
        return c;
    }
    // True as soon as the last character has been taken, whereas the C runtime reports the end
    // only after a read has failed.
    int do_feof() override { return text[pos] == 0; }
    int do_ferror() override { return 7; }
    void do_clearerr() override { ++cleared; }
};

TEST_F(ObriIo, InputFallsBackToTheRuntime) {
    fputs("hi", file);
    rewind(file);
    EXPECT_EQ(obri_getc(file), 'h');
    // Pushes back a capital in place of the "h" just read, so the next read shows that the pushed
    // character is delivered and not the file's.
    EXPECT_EQ(obri_ungetc('H', file), 'H');
    EXPECT_EQ(obri_getc(file), 'H');
    EXPECT_EQ(obri_getc(file), 'i');
    EXPECT_EQ(obri_feof(file), 0);
    EXPECT_EQ(obri_getc(file), EOF);
    EXPECT_NE(obri_feof(file), 0);
    EXPECT_EQ(obri_ferror(file), 0);
    obri_clearerr(file);
    EXPECT_EQ(obri_feof(file), 0);
}

// Only the newest callback of the stream is asked, so reading through new_cb moves neither old_cb
// nor the position in the file. Once new_cb is removed, old_cb starts at its first letter "o", and
// after that the runtime starts at the "f" of "file".
TEST_F(ObriIo, TheNewestInputCallbackOfTheStreamAnswers) {
    fputs("file", file);
    rewind(file);
    scripted_input *old_cb = new scripted_input(file, "old");
    scripted_input *new_cb = new scripted_input(file, "ab");
    add_obri_input_cb(new scripted_input(other, "elsewhere"));
    add_obri_input_cb(old_cb);
    add_obri_input_cb(new_cb);
    EXPECT_EQ(obri_getc(file), 'a');
    EXPECT_EQ(obri_ungetc('a', file), 'a');
    EXPECT_EQ(obri_getc(file), 'a');
    EXPECT_EQ(obri_getc(file), 'b');
    EXPECT_EQ(obri_feof(file), 1);
    EXPECT_EQ(obri_getc(file), -1);
    EXPECT_EQ(obri_ferror(file), 7);
    obri_clearerr(file);
    EXPECT_EQ(new_cb->cleared, 1);
    EXPECT_EQ(old_cb->cleared, 0);
    EXPECT_EQ(old_cb->pos, 0u);
    remove_obri_input_cb(new_cb);
    EXPECT_EQ(obri_getc(file), 'o');
    remove_obri_input_cb(old_cb);
    EXPECT_EQ(obri_getc(file), 'f');  // the runtime again
}

TEST_F(ObriIo, DefaultInputCallbackAnswers) {
    add_obri_input_cb(new input_callback(file));
    EXPECT_EQ(obri_getc(file), -1);
    // This is the telling answer: the runtime would have pushed the character back and answered
    // 'x', so -1 shows that the default callback stands in for it.
    EXPECT_EQ(obri_ungetc('x', file), -1);
    EXPECT_EQ(obri_feof(file), 0);
    EXPECT_EQ(obri_ferror(file), 0);
    obri_clearerr(file);
}

TEST_F(ObriIo, GetcharReadsStandardInputThroughTheCallbacks) {
    add_obri_input_cb(new scripted_input(stdin, "z"));
    EXPECT_EQ(obri_getchar(), 'z');
    EXPECT_EQ(obri_getchar(), -1);
}

TEST_F(ObriIo, PutcharGoesToStandardOutput) {
    std::string t;
    add_obri_output_cb(new capture(stdout, &t));
    // The answer is the number of characters written, not the character itself as with the C
    // putchar.
    EXPECT_EQ(obri_putchar('Q'), 1);
    EXPECT_EQ(t, "Q");
}

}  // namespace
