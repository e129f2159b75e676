#pragma once

// An IP address control: four octet fields, the first the most significant, with a blank state.
// It moves between the fields as the system's control does: a full field or a "." moves on (once:
// a "." right after a full field moved on is taken as that field's end), Backspace or Left at the
// start of a field goes back to the end of the previous one, Right at the end of a field on to
// the start of the next. A whole address pasted or dropped into any field fills all four; any
// other paste that would not leave the field a number of 0..255 is refused whole.

#include <QWidget>

#include <array>
#include <optional>

class QContextMenuEvent;
class QKeyEvent;
class QLineEdit;

class IpAddressEdit : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOctetCount = 4;

    explicit IpAddressEdit(QWidget* parent = nullptr);

    void setAddress(const std::array<int, kOctetCount>& octets);
    // Blank fields read as 0.
    std::array<int, kOctetCount> address() const;
    bool isBlank() const;
    void clear();
    // Octet field 0..3 (0 the most significant), or nullptr.
    QLineEdit* field(int index) const;

    // "a.b.c.d" with four numbers of 0..255 (spaces around it allowed), or nothing.
    static std::optional<std::array<int, kOctetCount>> parseAddress(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Emitted on a user's edit only.
    void edited();

private:
    int indexOf(const QObject* watched) const;
    bool handleKey(int i, const QKeyEvent& key);
    // A text pasted or dropped into field i.
    void pasteInto(int i, const QString& text);
    void showContextMenu(int i, const QContextMenuEvent& event);
    void moveTo(int i, int cursor);

    std::array<QLineEdit*, kOctetCount> m_fields{};
    // The field that a full field moved on to, until the next keystroke or focus change.
    int m_movedOnTo = -1;
};
