// A tokenizer and recursive reader for the fetcher's search statement; nothing else is accepted.
#include "localarchive/SearchParser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include "core/Text.h"

namespace vorn::local {
namespace {

// Turns the text of a search statement into a SearchQuery or an error message. Tokenize first
// splits the whole text into words, quoted strings and symbols, and an unclosed quote ends the
// work there. Reader then goes through the token list once from left to right, with a single
// position that its matching methods advance only on a match. Names are checked against the alias
// and the table prefix after the whole statement has been read, so a syntax error is reported
// ahead of a name error.
enum class TokenKind { Word, String, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // a literal's value with its doubled quotes read
};

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Words that can't name a column or table, so "where order by" stops at "order".
constexpr std::array<std::string_view, 16> kReserved = {
    "and", "as",   "asc", "by",    "desc",   "from", "in",    "is",
    "not", "null", "or",  "order", "select", "top",  "union", "where"};

// The length of the UTF-8 sequence starting with `c`, so a stray character is shown whole.
std::size_t SequenceLength(char c) {
    // The high bits of the first byte give the length: 0xC3 masked with 0xE0 is 0xC0, so two
    // bytes. ASCII and a stray continuation byte count as one.
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xE0U) == 0xC0U) {
        return 2;
    }
    if ((b & 0xF0U) == 0xE0U) {
        return 3;
    }
    if ((b & 0xF8U) == 0xF0U) {
        return 4;
    }
    return 1;
}

// When error is set, the list lacks its End token and must not be given to Reader.
struct Tokens {
    std::vector<Token> list;
    std::string error;
};

Tokens Tokenize(std::string_view s) {
    Tokens out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (IsBlank(c)) {
            ++i;
        } else if (IsWordChar(c)) {
            const std::size_t start = i;
            while (i < s.size() && IsWordChar(s[i])) {
                ++i;
            }
            out.list.push_back({TokenKind::Word, std::string(s.substr(start, i - start))});
        } else if (c == '\'') {
            std::string value;
            bool closed = false;
            ++i;
            while (i < s.size()) {
                if (s[i] == '\'') {
                    // Two quotes in a row stand for one inside the literal, so 'a''b' gives a'b; a
                    // quote followed by anything else closes it.
                    if (i + 1 < s.size() && s[i + 1] == '\'') {
                        value += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += s[i];
                ++i;
            }
            if (!closed) {
                out.error = "Unclosed quotation mark after the character string '" + value + "'.";
                return out;
            }
            out.list.push_back({TokenKind::String, std::move(value)});
        } else {
            // The cut to the bytes left keeps i within the text when it stops in the middle of a
            // multi-byte sequence.
            const std::size_t length = std::min(SequenceLength(c), s.size() - i);
            out.list.push_back({TokenKind::Symbol, std::string(s.substr(i, length))});
            i += length;
        }
    }
    // Reader looks at the current token without a bounds check. That works because no matching
    // method moves past End.
    out.list.push_back({TokenKind::End, {}});
    return out;
}

// Needs a list that ends in End. Read uses up the position, so one Reader serves one call.
class Reader {
public:
    explicit Reader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    SearchParse Read() {
        SearchQuery q;
        if (tokens_.front().kind == TokenKind::End) {
            return Fail("The statement is empty.");
        }
        if (!Keyword("select") || !Keyword("top")) {
            return SyntaxError();
        }
        if (!Top(q.top)) {
            return SyntaxError();
        }
        // Held back until the end, because the alias a qualifier may refer to is read only after
        // "from".
        std::vector<std::string> qualifiers;
        do {
            std::string qualifier;
            std::string column;
            if (!Identifier(column)) {
                return SyntaxError();
            }
            // Only a following dot shows that the name just read was a qualifier: "d.version"
            // gives the qualifier d and the column version.
            if (Symbol(".")) {
                qualifier = std::move(column);
                if (!Identifier(column)) {
                    return SyntaxError();
                }
            }
            qualifiers.push_back(std::move(qualifier));
            q.columns.push_back(std::move(column));
        } while (Symbol(","));
        if (!Keyword("from") || !Identifier(q.table)) {
            return SyntaxError();
        }
        // The alias may be left out, so the result is ignored. "where" is reserved and can't be
        // taken for one; "as" is reserved too, so "as d" is a syntax error.
        std::string alias;
        Identifier(alias);
        if (!Keyword("where")) {
            return SyntaxError();
        }
        do {
            std::string column;
            // Only a quoted value is accepted: "a = 5" fails with "Incorrect syntax near '5'."
            if (!Identifier(column) || !Symbol("=") || Current().kind != TokenKind::String) {
                return SyntaxError();
            }
            q.conditions.emplace_back(std::move(column), Current().text);
            ++pos_;
        } while (Keyword("and"));
        // The chain stops at its first mismatch, with the position still on the token that
        // SyntaxError names. The End test refuses whatever follows, even a semicolon.
        if (!Keyword("order") || !Keyword("by") || !Keyword("nid") || !Keyword("desc") ||
            !Symbol(",") || !Keyword("version") || !Keyword("desc") || !Symbol(",") ||
            !Keyword("revision") || !Keyword("desc") || Current().kind != TokenKind::End) {
            return SyntaxError();
        }
        // A qualifier may be the alias or the full table name, even where an alias is given.
        // Without one, alias is empty and matches no qualifier that gets this far.
        for (const std::string& qualifier : qualifiers) {
            if (!qualifier.empty() && !EqualsNoCase(qualifier, alias) &&
                !EqualsNoCase(qualifier, q.table)) {
                return Fail("The multi-part identifier \"" + qualifier + ".\" could not be bound.");
            }
        }
        if (q.table.size() < kTablePrefix.size() ||
            !EqualsNoCase(std::string_view(q.table).substr(0, kTablePrefix.size()), kTablePrefix)) {
            return Fail("Invalid object name '" + q.table + "'.");
        }
        // The archive keeps its case as written, though the prefix matches in either case:
        // "vorndocs_Abc" gives "Abc".
        q.archive = q.table.substr(kTablePrefix.size());
        return {std::move(q), {}};
    }

private:
    [[nodiscard]] const Token& Current() const { return tokens_[pos_]; }

    bool Keyword(std::string_view word) {
        if (Current().kind == TokenKind::Word && EqualsNoCase(Current().text, word)) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool Symbol(std::string_view symbol) {
        if (Current().kind == TokenKind::Symbol && Current().text == symbol) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Leaves out untouched on failure, which keeps a missing alias empty. The tokenizer lets words
    // start with a digit, so names like "1a" are refused here; a Word has at least one character,
    // so front() is valid.
    bool Identifier(std::string& out) {
        const Token& token = Current();
        const auto reserved = [&token](std::string_view word) {
            return EqualsNoCase(word, token.text);
        };
        if (token.kind == TokenKind::Word && !IsDigit(token.text.front()) &&
            std::none_of(kReserved.begin(), kReserved.end(), reserved)) {
            out = Current().text;
            ++pos_;
            return true;
        }
        return false;
    }

    // The limit is tested after each digit, so the 64-bit value can't overflow however long the
    // word is: 4294967295 passes, 4294967296 doesn't. A sign is a Symbol token and fails at once.
    bool Top(std::uint32_t& out) {
        if (Current().kind != TokenKind::Word) {
            return false;
        }
        std::uint64_t value = 0;
        for (const char c : Current().text) {
            if (!IsDigit(c)) {
                return false;
            }
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            if (value > std::numeric_limits<std::uint32_t>::max()) {
                return false;
            }
        }
        out = static_cast<std::uint32_t>(value);
        ++pos_;
        return true;
    }

    // Named after the token where reading stopped; at the end, after the last one read.
    SearchParse SyntaxError() const {
        // End has no text to show. For "select top" the position is on End, so the message names
        // 'top'.
        const Token& at =
            Current().kind == TokenKind::End && pos_ > 0 ? tokens_[pos_ - 1] : Current();
        return Fail("Incorrect syntax near '" + at.text + "'.");
    }

    static SearchParse Fail(std::string message) { return {std::nullopt, std::move(message)}; }

    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
};

}  // namespace

// The error test must come before Reader, which relies on the End token. Empty text is no error to
// Tokenize; it reaches Reader as a lone End.
SearchParse ParseSearchStatement(std::string_view sText) {
    Tokens tokens = Tokenize(sText);
    if (!tokens.error.empty()) {
        return {std::nullopt, std::move(tokens.error)};
    }
    return Reader(std::move(tokens.list)).Read();
}

}  // namespace vorn::local
