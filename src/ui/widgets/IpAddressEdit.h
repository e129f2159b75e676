#pragma once

// An IP address control: four octet fields, the first the most significant, with a blank state.

#include <QWidget>

#include <array>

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Emitted on a user's edit only.
    void edited();

private:
    std::array<QLineEdit*, kOctetCount> m_fields{};
};
