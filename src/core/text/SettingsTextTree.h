#pragma once

// A quick reader for the form the settings text is written in: block maps and lists by
// indentation, one-line flow lists and maps, plain and double-quoted scalars, comments. It gives
// the same tree yaml-cpp gives for such a document (plain ~ and null as nulls, keys in document
// order, a repeated key kept twice) and refuses everything else, which then goes to yaml-cpp: so
// a document is never read two ways. Refused are, among others, anchors, tags, block scalars,
// multi-line scalars, single quotes, tabs, carriage returns, escapes yaml-cpp reads in its own
// way, and characters that some readers take for line breaks.

#include "core/record/SettingImage.h"
#include "core/text/SettingsText.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace settingstext {

class TextTree {
public:
    enum class Type : std::uint8_t { Null, Scalar, Sequence, Map };

    // False when the document is outside the form; the tree is then empty.
    bool parse(std::string_view document);

    class Node;
    Node root() const;

private:
    struct Item {
        Type type = Type::Null;
        std::uint32_t first = 0; // into m_children: elements, or keys and values by turns
        std::uint32_t count = 0; // elements or pairs
        std::string_view scalar;
    };
    friend class Node;
    class Parser;

    std::vector<Item> m_items;
    std::vector<std::uint32_t> m_children;
    std::deque<std::string> m_decoded; // quoted scalars with escapes, by their values
};

// A node of the tree, with the part of yaml-cpp's node interface that the reader uses.
class TextTree::Node {
public:
    Node() = default;
    Node(const TextTree* tree, std::uint32_t index) : m_tree(tree), m_index(index) {}

    explicit operator bool() const { return m_tree != nullptr; }
    // Refers to another node, as yaml-cpp's reset does (its assignment overwrites the node).
    void reset(const Node& other) { *this = other; }
    // yaml-cpp's own names, so that one template reads either tree.
    // NOLINTBEGIN(readability-identifier-naming)
    bool IsNull() const { return type() == Type::Null; }
    bool IsScalar() const { return type() == Type::Scalar; }
    bool IsSequence() const { return type() == Type::Sequence; }
    bool IsMap() const { return type() == Type::Map; }
    std::string_view Scalar() const { return item().scalar; }
    // NOLINTEND(readability-identifier-naming)
    std::size_t size() const { return item().count; }
    // An element of a list.
    Node operator[](std::size_t i) const {
        return Node(m_tree, m_tree->m_children[item().first + i]);
    }
    // The value of the first key of that name; a false node when there is none.
    Node operator[](std::string_view key) const;

    struct Pair;
    class Iterator;
    // The pairs of a map.
    Iterator begin() const;
    Iterator end() const;

private:
    const Item& item() const { return m_tree->m_items[m_index]; }
    Type type() const { return item().type; }

    const TextTree* m_tree = nullptr;
    std::uint32_t m_index = 0;
};

struct TextTree::Node::Pair {
    Node first;
    Node second;
};

class TextTree::Node::Iterator {
public:
    Iterator(const TextTree* tree, std::uint32_t at) : m_tree(tree), m_at(at) {}
    Pair operator*() const {
        return {Node(m_tree, m_tree->m_children[m_at]), Node(m_tree, m_tree->m_children[m_at + 1])};
    }
    Iterator& operator++() {
        m_at += 2;
        return *this;
    }
    bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

private:
    const TextTree* m_tree;
    std::uint32_t m_at;
};

inline TextTree::Node::Iterator TextTree::Node::begin() const {
    return Iterator(m_tree, item().first);
}
inline TextTree::Node::Iterator TextTree::Node::end() const {
    return Iterator(m_tree, item().first + 2 * item().count);
}

inline TextTree::Node TextTree::root() const {
    return Node(this, 0);
}

// A document onto a record through one of the two trees only, so that tests can hold them to the
// same reading. Quick: false, and the problems list empty, also for a document outside its form.
enum class TextReader { Quick, YamlCpp };
bool readSettingsTextWith(TextReader reader, std::string_view document, SettingImage& image,
                          int uiLang, std::vector<TextProblem>& problems);

} // namespace settingstext
