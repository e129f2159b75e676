#pragma once

// Keeps the text of Qt's PDF output searchable. Qt names each glyph in a font's text map by the
// lowest code point the font maps to that glyph; CJK fonts share glyphs between the Kangxi
// radicals and the ideographs (入 and ⼊), and between spaces and tabs, so the text read back from
// the PDF would hold radicals and tabs where the report drew ideographs and spaces.

#include <QByteArray>
#include <QString>

#include <bitset>

// The characters a document draws as text.
class DrawnCharacters {
public:
    void add(const QString& text);
    bool contains(char16_t c) const { return m_drawn.test(c); }

private:
    std::bitset<0x10000> m_drawn;
};

// Names every glyph of the PDF's text maps whose code point was never drawn by the drawn character
// that shares its glyph. The maps are plain text of fixed-width code points, so the file keeps its
// length and offsets.
void fixTextMaps(QByteArray& pdf, const DrawnCharacters& drawn);
