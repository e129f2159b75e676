// Every window on a screen smaller than the window: it fits, and every control can be reached by
// scrolling and by Tab; on a screen with room it opens as it always has.

#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "core/record/DeviceText.h"
#include "core/record/FactoryDefaults.h"
#include "core/record/SettingImage.h"
#include "core/report/ReportDiff.h"
#include "ui/editors/alarms/AlarmEditor.h"
#include "ui/editors/alarms/AlarmGrid.h"
#include "ui/editors/groups/CommentDialog.h"
#include "ui/editors/groups/DisplayGroupsDialog.h"
#include "ui/editors/pens/AnalogTypePicker.h"
#include "ui/editors/pens/FunctionPenGrid.h"
#include "ui/editors/pens/InputPenGrid.h"
#include "ui/editors/pens/PenEditor.h"
#include "ui/editors/pens/TagPicker.h"
#include "ui/export/CsvExportDialog.h"
#include "ui/link/CompareDialog.h"
#include "ui/link/OnlineRunner.h"
#include "ui/link/PasswordDialog.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// It stands at global scope because gtest finds PrintTo by argument-dependent lookup, in the
// namespace of QRect. Inside the unnamed namespace below it would not be found, and a failed check
// would lose this text. A rectangle at 10,20 of 300 by 200 prints as "10,20 300x200".
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
inline void PrintTo(const QSize& size, std::ostream* os) {
    *os << size.width() << 'x' << size.height();
}

namespace {

// A factory record in a UI language, and what the windows are opened with.
struct Env {
    // Any language other than Japanese gets the US English locale. The codec and the code page are
    // both built from that locale, so the device text and the window text of one Env agree.
    explicit Env(int uiLang)
        : locale(localeFromLanguageId(uiLang == Japanese ? kLangJapanese : kLangEnglishUs)),
          codec(locale), codePage(locale), image(std::make_unique<EditImage>()) {
        // The reset goes before the pens are enabled, so that it cannot undo the enabling. It
        // needs the codec, which is ready by now because the members are initialised first.
        factoryReset(*image, codec);
        // Every function pen in use, so that the editors show all they can.
        for (int f = 0; f < kFunctionPensInUse; ++f) {
            // Function pens share the array with the input pens and follow them, so function pen f
            // sits at kInputPenSlots + f.
            image->penEnable[kInputPenSlots + f] = 1;
        }
    }
    // It has to stay declared before codec and codePage: members are initialised in the order of
    // declaration, and both are built from it.
    Locale locale;
    DeviceText codec;
    LocalCodePage codePage;
    std::unique_ptr<EditImage> image;
    PasswordHandshake handshake;
    LinkCancel cancel;
    DisplayGroupsDialog::GroupPens groups{};
};

// A comparison with a difference in every section the recorder's record has.
SettingsComparison manyDifferences(const Env& env) {
    // The changes go into a copy, so the record that the window is opened with stays as Env made
    // it.
    SettingImage other = *env.image;
    other.sysInputChannels = 6;
    other.netIpAddress[0] = 10;
    for (int p = 0; p < kInputPenSlots + kFunctionPensInUse; ++p) {
        // Env sets the function pens to 1, so a 0 here is a sure difference for each of them.
        other.penEnable[p] = 0;
        other.penScaleMode[p] = 1;
    }
    return compareSettings(*env.image, other, env.locale);
}

// The factory returns the base type, so one test body can handle all the windows through Dialog.
// It takes Env by reference because it may change the record first, as the pen editor's entry
// does.
struct Editor {
    const char* name;
    std::function<std::unique_ptr<Dialog>(Env&)> open;
};

// Each window in the state that makes it largest.
const Editor kEditors[] = {
    {"pen-editor",
     [](Env& e) {
         // A function pen that divides shows both columns and its guide picture.
         e.image->fnCalcType[0] = CalcDivide;
         // The pen index and the calculation index have to name the same pen: pen kInputPenSlots
         // is the first function pen, whose calculation is fnCalcType[0].
         return std::make_unique<PenEditor>(*e.image, kInputPenSlots, e.codec, e.codePage);
     }},
    {"input-pen-grid",
     [](Env& e) { return std::make_unique<InputPenGrid>(*e.image, e.codec, e.codePage); }},
    {"function-pen-grid",
     [](Env& e) { return std::make_unique<FunctionPenGrid>(*e.image, e.codec, e.codePage); }},
    {"analog-type-picker",
     [](Env& e) { return std::make_unique<AnalogTypePicker>(*e.image, 0, e.locale.uiLang); }},
    {"tag-picker",
     [](Env& e) {
         return std::make_unique<TagPicker>(*e.image, e.codec, e.codePage, QStringLiteral("X1"),
                                            CalcAddSubtract, kInputPenSlots, 0);
     }},
    {"alarm-editor",
     [](Env& e) { return std::make_unique<AlarmEditor>(*e.image, 0, e.codec, e.codePage); }},
    {"alarm-grid",
     [](Env& e) { return std::make_unique<AlarmGrid>(*e.image, e.codec, e.codePage); }},
    {"display-groups",
     [](Env& e) {
         return std::make_unique<DisplayGroupsDialog>(*e.image, 12, 8, 1000, e.groups, e.codec,
                                                      e.codePage);
     }},
    {"comment",
     [](Env& e) { return std::make_unique<CommentDialog>(*e.image, e.codec, e.codePage); }},
    {"csv-export", [](Env& e) { return std::make_unique<CsvExportDialog>(*e.image, e.locale); }},
    {"password",
     [](Env& e) { return std::make_unique<PasswordDialog>(e.locale.uiLang, e.codePage); }},
    {"online-progress",
     [](Env& e) {
         return std::make_unique<OnlineProgressDlg>(e.locale.uiLang, e.codePage, e.handshake,
                                                    e.cancel, LinkOperation::WriteAll,
                                                    QStringLiteral("127.0.0.1"));
     }},
    {"compare",
     [](Env& e) {
         return std::make_unique<CompareDialog>(e.locale.uiLang, e.codePage, manyDifferences(e),
                                                CompareDialog::Kind::Verify,
                                                QStringLiteral("127.0.0.1"));
     }},
};

// The controls a dialog registered by id, in the order of its focus chain.
std::vector<QWidget*> controlsOf(const Dialog& dlg) {
    std::vector<QWidget*> controls;
    // The focus chain is a ring, so the walk starts after the dialog and ends on coming back to
    // it.
    for (QWidget* w = dlg.nextInFocusChain(); w != &dlg; w = w->nextInFocusChain()) {
        // The name test drops helper widgets that Qt adds itself, such as the viewport of a scroll
        // area. Without it the list would change as soon as the content moved into a scroller.
        if (w->objectName().startsWith(u"id") && dlg.isAncestorOf(w)) {
            controls.push_back(w);
        }
    }
    return controls;
}

std::vector<QWidget*> shownControls(const Dialog& dlg) {
    std::vector<QWidget*> shown;
    for (QWidget* w : controlsOf(dlg)) {
        // isVisibleTo tells whether the control would show once the dialog does, so it gives an
        // answer before show() too. isVisible() would be false for all of them then, and the lists
        // from before and after could not be compared.
        if (w->isVisibleTo(&dlg)) {
            shown.push_back(w);
        }
    }
    return shown;
}

// A group or panel of controls, which are checked themselves.
bool isContainer(const QWidget* w) {
    // findChildren searches the whole subtree, so a control nested several widgets deep still
    // makes w a container.
    const QList<QWidget*> inside = w->findChildren<QWidget*>();
    return std::any_of(inside.begin(), inside.end(),
                       [](const QWidget* c) { return c->objectName().startsWith(u"id"); });
}

std::string nameOf(const QWidget* w) {
    return w->objectName().toStdString() + " " + w->metaObject()->className();
}

// The ancestor must really be a parent, direct or not, of w, as mapTo requires. A control scrolled
// off above or to the left gets negative coordinates, which is how the view checks notice it.
QRect placeIn(const QWidget* w, const QWidget* ancestor) {
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

// The pictures of the largest windows as they open at scale 2 on 1600x1200, when
// QUELD_SCREENSHOT_DIR names a folder.
void saveScreenshot(QWidget& dlg, const char* name, int uiLang) {
    const QString dir = qEnvironmentVariable("QUELD_SCREENSHOT_DIR");
    // These are std::string so that the search compares the text of the name; plain char pointers
    // would be compared by address.
    const std::string wanted[] = {"pen-editor", "alarm-editor", "input-pen-grid"};
    // The ratio tells apart the two screens that can offer 800x600: the small one at scale 1 is
    // skipped, the large one at scale 2 is taken.
    if (dir.isEmpty() ||
        std::find(std::begin(wanted), std::end(wanted), name) == std::end(wanted) ||
        dlg.screen()->devicePixelRatio() < 1.5) {
        return;
    }
    // Pending layout and paint events are handled first, so that the picture shows the settled
    // window.
    QApplication::processEvents();
    const QString file = QStringLiteral("%1-%2-1600x1200-x2.png")
                             .arg(QString::fromLatin1(name))
                             .arg(uiLang == Japanese ? u"ja"_qs : u"en"_qs);
    QDir().mkpath(dir);
    // A picture that cannot be written fails the test, but the checks that follow still run.
    EXPECT_TRUE(dlg.grab().save(QDir(dir).filePath(file))) << file.toStdString();
}

// Opens 13 windows in two languages on two screens, 52 openings in all. For each it notes the
// size, the focus order and the shown controls before show(), and compares them afterwards. A
// failed ASSERT ends the whole test and leaves the remaining openings out; a failed EXPECT lets
// them go on.
TEST(EditorsFitTheScreen, EveryWindowFitsItsScreenAndEveryControlCanBeReached) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the test main sets up two screens";
    // At scale 1 the small screen, at scale 2 the large one offers 800x600.
    ASSERT_TRUE(std::any_of(screens.begin(), screens.end(), [](const QScreen* s) {
        // At scale 1 the screens offer 800x600 and 1600x1200, at scale 2 they offer 400x300 and
        // 800x600, so one of them matches in either run.
        return s->availableGeometry().size() == QSize(800, 600);
    }));
    for (QScreen* screen : screens) {
        const QRect available = screen->availableGeometry();
        for (const int lang : {English, Japanese}) {
            for (const Editor& editor : kEditors) {
                SCOPED_TRACE(editor.name);
                SCOPED_TRACE(lang);
                SCOPED_TRACE(screen->name().toStdString());
                // Each opening gets a fresh record, since some entries change it. Env is declared
                // before the dialog so that it is destroyed after it, as the dialog works on its
                // members.
                Env env(lang);
                std::unique_ptr<Dialog> dlg = editor.open(env);
                // Qt sets WA_Resized when a size is given explicitly. It is read here, along with
                // the size, because showing the window may fit it to the screen and change both.
                const bool sizedByCode = dlg->testAttribute(Qt::WA_Resized);
                const QSize codeSize = dlg->size();
                const std::vector<QWidget*> order = controlsOf(*dlg);
                const std::vector<QWidget*> shownBefore = shownControls(*dlg);

                // A window without a parent opens on the screen of the cursor.
                QCursor::setPos(QGuiApplication::primaryScreen(), available.center());
                dlg->setScreen(screen);
                dlg->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
                QApplication::processEvents();
                ASSERT_EQ(dlg->screen(), screen);
                // Without an active window there is no focus widget, and the Tab walk at the end
                // would have nowhere to send its keys.
                QApplication::setActiveWindow(dlg.get());
                ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
                if (available.size() == QSize(800, 600)) {
                    saveScreenshot(*dlg, editor.name, lang);
                }

                // The frame geometry includes the title bar and borders, so these have to lie on
                // the screen as well.
                EXPECT_TRUE(available.contains(dlg->frameGeometry()))
                    << ::testing::PrintToString(dlg->frameGeometry());
                // Moving the controls into a scroll area keeps them, their order and what shows.
                EXPECT_EQ(controlsOf(*dlg), order);
                EXPECT_EQ(shownControls(*dlg), shownBefore);

                QScrollArea* scroller = dlg->contentScroller();
                QWidget* content = scroller != nullptr ? scroller->widget() : nullptr;
                // This is the size the window would take with unlimited room: the hint of the
                // content once it has moved into a scroller, otherwise the size set in code,
                // otherwise the dialog's own hint.
                const QSize natural = content != nullptr
                                          ? content->sizeHint()
                                          : (sizedByCode ? codeSize : dlg->sizeHint());
                // The margins are read after show(), since the native window they come from exists
                // only then.
                const QMargins frame = dlg->windowHandle()->frameMargins();
                // There is room if expanding the free area to the natural size changes nothing.
                // With 800x600 and margins of 2 at the left, right and bottom and 20 at the top,
                // 796x578 is free; a natural 700x590 expands that to 796x590, so there is no room
                // although the width fits.
                const bool room = available.size().shrunkBy(frame).expandedTo(natural) ==
                                  available.size().shrunkBy(frame);
                if (room) {
                    // As it has always opened.
                    EXPECT_EQ(scroller, nullptr);
                    if (sizedByCode) {
                        EXPECT_EQ(dlg->size(), codeSize);
                    } else if (dlg->minimumSize() == dlg->maximumSize()) {
                        EXPECT_EQ(dlg->size(), natural);
                    } else {
                        // A resizable window may open larger than its hint, so only a size below
                        // it in either direction fails.
                        EXPECT_EQ(dlg->size().expandedTo(natural), dlg->size());
                    }
                } else if (scroller == nullptr) {
                    // Only a window whose tables or lists scroll may be squeezed.
                    EXPECT_FALSE(dlg->findChildren<QAbstractScrollArea*>().isEmpty());
                } else {
                    // The controls keep their size and scroll.
                    EXPECT_EQ(content->size().expandedTo(content->minimumSizeHint()),
                              content->size());
                }

                // It opens at its top, wherever its first focus is.
                if (scroller != nullptr) {
                    EXPECT_EQ(scroller->verticalScrollBar()->value(), 0);
                    EXPECT_EQ(scroller->horizontalScrollBar()->value(), 0);
                }

                // Every control can be scrolled wholly into view, or one larger than the view
                // into part of it.
                const QWidget* view = scroller != nullptr ? scroller->viewport() : dlg.get();
                // The list is taken again after the window has opened, so it covers what is on
                // show now.
                for (QWidget* w : shownControls(*dlg)) {
                    if (scroller != nullptr) {
                        ASSERT_TRUE(content->isAncestorOf(w)) << nameOf(w);
                        // Its far corner, then its near one.
                        const QRect r = placeIn(w, content);
                        // QRect::right() is the last column inside, so 1 is added to reach the
                        // edge: at x 10 and width 100, right() is 109 and the edge 110. Without it
                        // the last row and column could stay out of view. The near corner comes
                        // second, so it wins when the control is larger than the view.
                        scroller->ensureVisible(r.right() + 1, r.bottom() + 1, 0, 0);
                        scroller->ensureVisible(r.left(), r.top(), 0, 0);
                    }
                    const QRect at = placeIn(w, view);
                    // The control fits if bounding it by the view leaves it unchanged: 300x700
                    // against 800x600 becomes 300x600, so that one does not fit and takes the
                    // other branch.
                    if (w->size().boundedTo(view->size()) == w->size()) {
                        EXPECT_TRUE(view->rect().contains(at))
                            << nameOf(w) << " at " << ::testing::PrintToString(at);
                    } else {
                        EXPECT_TRUE(isContainer(w) || view->rect().intersects(at)) << nameOf(w);
                    }
                }

                // Tab walks the controls, and each one it reaches is in view.
                if (scroller != nullptr) {
                    // The loop above left the view scrolled somewhere. Going back to the start
                    // means that the Tab key itself has to bring controls into view.
                    scroller->verticalScrollBar()->setValue(0);
                    scroller->horizontalScrollBar()->setValue(0);
                    int inView = 0;
                    // One key press for each registered control, hidden ones included, which is at
                    // least as many as there are shown controls.
                    for (std::size_t n = 0; n < order.size(); ++n) {
                        QWidget* focus = QApplication::focusWidget();
                        ASSERT_NE(focus, nullptr);
                        QTest::keyClick(focus, Qt::Key_Tab);
                        focus = QApplication::focusWidget();
                        // Focus may land on something outside the content; such a stop is neither
                        // checked nor counted.
                        if (focus != nullptr && content->isAncestorOf(focus)) {
                            const QWidget* view = scroller->viewport();
                            const QRect at = placeIn(focus, view);
                            EXPECT_TRUE(focus->size().boundedTo(view->size()) == focus->size()
                                            ? view->rect().contains(at)
                                            : view->rect().intersects(at))
                                << nameOf(focus) << " at " << ::testing::PrintToString(at);
                            ++inView;
                        }
                    }
                    // Without this count the walk would pass even if Tab reached no control in the
                    // content at all.
                    EXPECT_GT(inView, 0);
                }
            }
        }
    }
}

// A window whose panel changes height after it opened.
class GrowingDialog : public Dialog {
public:
    explicit GrowingDialog(QLayout::SizeConstraint constraint) : Dialog(English) {
        auto* top = new QVBoxLayout(this);
        // SetFixedSize keeps the window at its size hint; the default constraint sets only a
        // minimum and leaves the user free to resize.
        top->setSizeConstraint(constraint);
        panel = new QWidget(this);
        panel->setFixedSize(300, 200);
        // A plain QWidget takes no focus by default, and the test has to move the focus from the
        // panel to the button.
        panel->setFocusPolicy(Qt::StrongFocus);
        top->addWidget(panel);
        close = makeButton(1, {"閉じる", "Close"});
        top->addWidget(close);
    }
    // Both are owned by the dialog as its children, so they are not deleted here.
    QWidget* panel;
    QPushButton* close;
};

// Finds the small screen at scale 1 and the large one at scale 2. It returns null if neither
// matches, so the caller checks before use.
QScreen* screenOf800x600() {
    for (QScreen* s : QGuiApplication::screens()) {
        if (s->availableGeometry().size() == QSize(800, 600)) {
            return s;
        }
    }
    return nullptr;
}

TEST(EditorsFitTheScreen, AWindowThatGrowsPastTheScreenScrollsAndShrinksBackWhenItCan) {
    // Of fixed size, and one the user can resize.
    for (const QLayout::SizeConstraint constraint :
         {QLayout::SetFixedSize, QLayout::SetDefaultConstraint}) {
        SCOPED_TRACE(int(constraint));
        GrowingDialog dlg(constraint);
        QScreen* screen = screenOf800x600();
        ASSERT_NE(screen, nullptr);
        const QRect available = screen->availableGeometry();
        QCursor::setPos(QGuiApplication::primaryScreen(), available.center());
        dlg.setScreen(screen);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        QApplication::setActiveWindow(&dlg);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        // The panel of 200 and one button fit into a height of 600, so no scroller is made yet.
        EXPECT_EQ(dlg.contentScroller(), nullptr);
        EXPECT_EQ(dlg.size(), dlg.sizeHint());

        // A height of 900 cannot fit into 600, so the open window has to move its content into a
        // scroller.
        dlg.panel->setFixedSize(300, 900);
        // Changing the fixed size only posts a layout request; the window refits once the event
        // loop has run.
        QTest::qWait(10);
        QApplication::processEvents();
        ASSERT_NE(dlg.contentScroller(), nullptr);
        EXPECT_TRUE(available.contains(dlg.frameGeometry()))
            << ::testing::PrintToString(dlg.frameGeometry());
        QScrollArea* scroller = dlg.contentScroller();
        QScrollBar* vertical = scroller->verticalScrollBar();
        // The range of the bar and one page together cover the content exactly: a content of 950
        // in a view of 600 needs a maximum of 350. Less would hide the end, more would scroll past
        // it.
        EXPECT_EQ(vertical->maximum() + scroller->viewport()->height(),
                  scroller->widget()->height());
        EXPECT_GE(scroller->widget()->height(), 900);
        // The button below the panel comes into view as it takes the focus.
        dlg.panel->setFocus();
        // The panel takes the focus first so that this is a real change of focus; setting it on a
        // button that already had it would scroll nothing.
        dlg.close->setFocus();
        const QRect at = placeIn(dlg.close, scroller->viewport());
        EXPECT_TRUE(scroller->viewport()->rect().contains(at)) << ::testing::PrintToString(at);

        dlg.panel->setFixedSize(300, 200);
        QTest::qWait(10);
        QApplication::processEvents();
        // The scroller stays in place after shrinking and is still used here. The window takes the
        // full hint of the content again, so neither bar is needed.
        EXPECT_EQ(dlg.size(), scroller->widget()->sizeHint());
        EXPECT_FALSE(vertical->isVisible());
        EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
    }
}

} // namespace
