#include "editors/pens/ATYPE.h"

#include "editors/pens/AnalogTypeTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ATYPE::ATYPE(const SettingImage& image, int row, int uiLang, QWidget* parent)
    : platform::Dialog(uiLang, parent), m_row(row) {
    setWindowTitle(QStringLiteral("Analog type select"));
    setJapaneseTitle(QString::fromUtf8("ｱﾅﾛｸﾞﾀｲﾌﾟ選択"));
    m_list = reg(IdList, new QComboBox(this));
    m_list->setMinimumWidth(180);
    auto* ok = reg(IdOk, new QPushButton(QStringLiteral("OK"), this));
    auto* cancel = reg(IdCancel, new QPushButton(QStringLiteral("Cancel"), this));
    setJapaneseText(cancel, QString::fromUtf8("ｷｬﾝｾﾙ"));
    ok->setDefault(true);
    cancel->setAutoDefault(false);

    auto* top = new QVBoxLayout(this);
    top->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    const int offered = AnalogTypeTable::offeredRowCount(image);
    for (int r = 0; r < offered; ++r) {
        const std::string_view name = AnalogTypeTable::typeName(r, uiLang);
        m_list->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    m_list->setCurrentIndex(row >= 0 && row < offered ? row : -1);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ATYPE::done(int result) {
    if (result == QDialog::Accepted && m_list->currentIndex() >= 0) {
        m_row = m_list->currentIndex();
    }
    platform::Dialog::done(result);
}
