#include "core/text/SettingsTextTree.h"

namespace settingstext {

namespace {

bool isKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

bool isNullWord(std::string_view s) {
    return s == "~" || s == "null" || s == "Null" || s == "NULL";
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Whether the bytes are UTF-8 that every reader takes the same way: no control character but the
// line feed, no C1 control, no next-line, line or paragraph separator, no byte order mark, no
// encoded surrogate and no overlong form.
bool plainUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            if ((c < 0x20 && c != '\n') || c == 0x7F) {
                return false;
            }
            ++p;
            continue;
        }
        char32_t cp = 0;
        int more = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            more = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            more = 3;
        } else {
            return false;
        }
        if (end - p <= more) {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp <= 0xA0 || cp == 0x2028 || cp == 0x2029 ||
            cp == 0xFEFF) {
            return false;
        }
        p += more + 1;
    }
    return true;
}

} // namespace

class TextTree::Parser {
public:
    Parser(TextTree& tree, std::string_view text) : m_tree(tree), m_text(text) {}

    bool document() {
        if (!plainUtf8(m_text)) {
            return false;
        }
        m_tree.m_items.reserve(m_text.size() / 8);
        m_tree.m_children.reserve(m_text.size() / 8);
        m_scratch.reserve(256);
        if (!nextContent() || m_column != 0 || !startsKey()) {
            return false;
        }
        const std::uint32_t root = newItem();
        if (!blockMap(root, 0)) {
            return false;
        }
        return !nextContent(); // nothing after the top map but blank and comment lines
    }

private:
    char at(std::size_t i) const { return i < m_text.size() ? m_text[i] : '\n'; }
    bool endOfLine(std::size_t i) const { return i >= m_text.size() || m_text[i] == '\n'; }

    std::uint32_t newItem(Type type = Type::Null) {
        m_tree.m_items.push_back(Item{type, 0, 0, {}});
        return std::uint32_t(m_tree.m_items.size() - 1);
    }
    // The children pushed on the scratch since `mark` become the item's.
    void adopt(std::uint32_t item, std::size_t mark, std::uint32_t count) {
        Item& it = m_tree.m_items[item];
        it.first = std::uint32_t(m_tree.m_children.size());
        it.count = count;
        m_tree.m_children.insert(m_tree.m_children.end(), m_scratch.begin() + std::ptrdiff_t(mark),
                                 m_scratch.end());
        m_scratch.resize(mark);
    }

    // Moves to the next line with content, past blank and comment lines; false at the end.
    // m_pos is then at its first character, m_column its indentation.
    bool nextContent() {
        while (m_pos < m_text.size()) {
            std::size_t i = m_pos;
            while (i < m_text.size() && m_text[i] == ' ') {
                ++i;
            }
            if (endOfLine(i) || m_text[i] == '#') {
                while (!endOfLine(i)) {
                    ++i;
                }
                m_pos = i + 1;
                m_lineStart = m_pos;
                continue;
            }
            m_pos = i;
            m_column = i - m_lineStart;
            return true;
        }
        return false;
    }
    // Past spaces to the end of the line, or a comment after a space; false on anything else.
    bool lineEnd() {
        std::size_t i = m_pos;
        while (at(i) == ' ') {
            ++i;
        }
        if (at(i) == '#' && i > m_pos) {
            while (!endOfLine(i)) {
                ++i;
            }
        }
        if (!endOfLine(i)) {
            return false;
        }
        m_pos = i + 1;
        m_lineStart = m_pos;
        return true;
    }

    // A key at m_pos: key characters, then ':' and a space or the line's end.
    bool startsKey() const {
        std::size_t i = m_pos;
        if (at(i) == '-') {
            return false;
        }
        while (isKeyChar(at(i))) {
            ++i;
        }
        return i > m_pos && at(i) == ':' && (at(i + 1) == ' ' || endOfLine(i + 1));
    }
    std::uint32_t key() {
        const std::size_t start = m_pos;
        while (isKeyChar(at(m_pos))) {
            ++m_pos;
        }
        const std::uint32_t k = newItem(Type::Scalar);
        m_tree.m_items[k].scalar = m_text.substr(start, m_pos - start);
        ++m_pos; // ':'
        return k;
    }

    // Our form nests six deep; deeper goes to yaml-cpp, which guards its own depth.
    static constexpr int kMaxDepth = 16;
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
    };

    // A block map whose first key is at m_pos, in the given column.
    bool blockMap(std::uint32_t item, std::size_t column) {
        const Depth guard(m_depth);
        if (m_depth > kMaxDepth) {
            return false;
        }
        m_tree.m_items[item].type = Type::Map;
        const std::size_t mark = m_scratch.size();
        std::uint32_t pairs = 0;
        for (;;) {
            if (!startsKey()) {
                return false;
            }
            m_scratch.push_back(key());
            ++pairs;
            const std::uint32_t value = newItem();
            m_scratch.push_back(value);
            while (at(m_pos) == ' ') {
                ++m_pos;
            }
            if (endOfLine(m_pos) || at(m_pos) == '#') {
                while (!endOfLine(m_pos)) { // a comment: after the ':' and a space
                    ++m_pos;
                }
                ++m_pos;
                m_lineStart = m_pos;
                // A block below, more indented; else the value is null.
                if (nextContent() && m_column > column) {
                    const std::size_t inner = m_column;
                    bool ok = false;
                    if (at(m_pos) == '-' && at(m_pos + 1) == ' ') {
                        ok = blockSequence(value, inner);
                    } else if (at(m_pos) == '{' || at(m_pos) == '[') {
                        // A flow value on a line of its own, as an empty map or list is written.
                        ok = inlineValue(value) && lineEnd();
                        nextContent();
                    } else {
                        ok = blockMap(value, inner);
                    }
                    if (!ok) {
                        return false;
                    }
                }
            } else {
                if (!inlineValue(value) || !lineEnd()) {
                    return false;
                }
                nextContent();
            }
            // m_pos is at the next content line, or the end.
            if (m_pos >= m_text.size() || m_column < column) {
                break;
            }
            if (m_column > column) {
                return false; // a continued scalar, or a block where none can start
            }
        }
        adopt(item, mark, pairs);
        return true;
    }

    // A block list whose first "- " is at m_pos, in the given column.
    bool blockSequence(std::uint32_t item, std::size_t column) {
        const Depth guard(m_depth);
        if (m_depth > kMaxDepth) {
            return false;
        }
        m_tree.m_items[item].type = Type::Sequence;
        const std::size_t mark = m_scratch.size();
        std::uint32_t count = 0;
        for (;;) {
            if (!(at(m_pos) == '-' && at(m_pos + 1) == ' ')) {
                return false;
            }
            m_pos += 2;
            while (at(m_pos) == ' ') {
                ++m_pos;
            }
            const std::uint32_t element = newItem();
            m_scratch.push_back(element);
            ++count;
            if (endOfLine(m_pos) || at(m_pos) == '#' ||
                (at(m_pos) == '-' && at(m_pos + 1) == ' ')) {
                return false;
            }
            if (startsKey()) {
                if (!blockMap(element, m_pos - m_lineStart)) {
                    return false;
                }
            } else {
                if (!inlineValue(element) || !lineEnd()) {
                    return false;
                }
                nextContent();
            }
            if (m_pos >= m_text.size() || m_column < column) {
                break;
            }
            if (m_column > column) {
                return false;
            }
        }
        adopt(item, mark, count);
        return true;
    }

    // A value on the rest of the line: a flow list or map, a quoted or a plain scalar.
    bool inlineValue(std::uint32_t item) {
        switch (at(m_pos)) {
        case '[':
            return flowSequence(item);
        case '{':
            return flowMap(item);
        case '"':
            return quoted(item);
        default:
            return plain(item, false);
        }
    }

    bool flowSequence(std::uint32_t item) {
        m_tree.m_items[item].type = Type::Sequence;
        return flowItems(item, ']', [this] {
            const std::uint32_t element = newItem();
            m_scratch.push_back(element);
            return at(m_pos) == '{'   ? flowMap(element)
                   : at(m_pos) == '"' ? quoted(element)
                                      : plain(element, true);
        });
    }

    bool flowMap(std::uint32_t item) {
        m_tree.m_items[item].type = Type::Map;
        return flowItems(item, '}', [this] {
            if (at(m_pos) == '-' || !isKeyChar(at(m_pos))) {
                return false;
            }
            m_scratch.push_back(key());
            if (at(m_pos) != ' ') {
                return false;
            }
            skipSpaces();
            const std::uint32_t value = newItem();
            m_scratch.push_back(value);
            return at(m_pos) == '"' ? quoted(value) : plain(value, true);
        });
    }

    // The entries of a flow list or map from its opening bracket to `close`, separated by
    // commas; `entry` reads one (an element, or a key and its value) onto the scratch list.
    template <class Entry> bool flowItems(std::uint32_t item, char close, Entry entry) {
        const std::size_t mark = m_scratch.size();
        std::uint32_t count = 0;
        ++m_pos;
        skipSpaces();
        if (at(m_pos) == close) {
            ++m_pos;
            adopt(item, mark, 0);
            return true;
        }
        for (;;) {
            ++count;
            if (!entry()) {
                return false;
            }
            skipSpaces();
            if (at(m_pos) == close) {
                ++m_pos;
                break;
            }
            if (at(m_pos) != ',') {
                return false;
            }
            ++m_pos;
            skipSpaces();
        }
        adopt(item, mark, count);
        return true;
    }

    void skipSpaces() {
        while (at(m_pos) == ' ') {
            ++m_pos;
        }
    }

    // A plain scalar to the end of the line or a comment; in a flow, to its ',', ']' or '}'.
    // Only what reads the same in every context: no indicator first, no ':' and no '#' after a
    // space (comments end it), no flow indicator inside a flow.
    bool plain(std::uint32_t item, bool flow) {
        const std::size_t start = m_pos;
        const char first = at(m_pos);
        if (std::string_view("?:,[]{}#&*!|>'\"%@`").find(first) != std::string_view::npos ||
            (first == '-' && (at(m_pos + 1) == ' ' || endOfLine(m_pos + 1))) || endOfLine(m_pos)) {
            return false;
        }
        std::size_t end = m_pos;
        for (;;) {
            const char c = at(m_pos);
            if (endOfLine(m_pos)) {
                break;
            }
            if (c == ':' || (c == '#' && m_text[m_pos - 1] == ' ')) {
                if (c == ':') {
                    return false;
                }
                break;
            }
            if (flow && (c == ',' || c == ']' || c == '}')) {
                break;
            }
            if (flow && (c == '[' || c == '{' || c == '#')) {
                return false;
            }
            ++m_pos;
            if (c != ' ') {
                end = m_pos;
            }
        }
        m_pos = end;
        const std::string_view s = m_text.substr(start, end - start);
        if (isNullWord(s)) {
            return true; // stays null
        }
        Item& it = m_tree.m_items[item];
        it.type = Type::Scalar;
        it.scalar = s;
        return true;
    }

    // A double-quoted scalar on one line, with the escapes that mean one thing to every reader.
    bool quoted(std::uint32_t item) {
        ++m_pos;
        const std::size_t start = m_pos;
        while (at(m_pos) != '"' && at(m_pos) != '\\') {
            if (endOfLine(m_pos)) {
                return false;
            }
            ++m_pos;
        }
        Item& it = m_tree.m_items[item];
        it.type = Type::Scalar;
        if (at(m_pos) == '"') {
            it.scalar = m_text.substr(start, m_pos - start);
            ++m_pos;
            return true;
        }
        std::string value(m_text.substr(start, m_pos - start));
        while (at(m_pos) != '"') {
            if (endOfLine(m_pos)) {
                return false;
            }
            const char c = m_text[m_pos++];
            if (c != '\\') {
                value += c;
                continue;
            }
            const char e = at(m_pos++);
            switch (e) {
            case '\\':
            case '"':
                value += e;
                break;
            case 'n':
                value += '\n';
                break;
            case 't':
                value += '\t';
                break;
            case 'r':
                value += '\r';
                break;
            case 'b':
                value += '\b';
                break;
            case 'x':
            case 'u': {
                const int digits = e == 'x' ? 2 : 4;
                char32_t cp = 0;
                for (int k = 0; k < digits; ++k) {
                    const int h = hexValue(at(m_pos++));
                    if (h < 0) {
                        return false;
                    }
                    cp = (cp << 4) | char32_t(h);
                }
                if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) {
                    return false;
                }
                appendUtf8(value, cp);
                break;
            }
            default:
                return false;
            }
        }
        ++m_pos;
        m_tree.m_decoded.push_back(std::move(value));
        m_tree.m_items[item].scalar = m_tree.m_decoded.back();
        return true;
    }

    TextTree& m_tree;
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_lineStart = 0;
    std::size_t m_column = 0;
    int m_depth = 0;
    std::vector<std::uint32_t> m_scratch;
};

bool TextTree::parse(std::string_view document) {
    m_items.clear();
    m_children.clear();
    m_decoded.clear();
    if (Parser(*this, document).document()) {
        return true;
    }
    m_items.clear();
    m_children.clear();
    m_decoded.clear();
    return false;
}

TextTree::Node TextTree::Node::operator[](std::string_view key) const {
    for (const Pair p : *this) {
        if (p.first.IsScalar() && p.first.Scalar() == key) {
            return p.second;
        }
    }
    return {};
}

} // namespace settingstext
