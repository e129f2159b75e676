/*
 * Ties the main window's buttons to the dialogs behind them by filling a CBuilderHooks with
 * lambdas. Each lambda receives the window when it is called and takes the codec, code page or UI
 * language from it at that moment, so nothing about the window is fixed when the table is built.
 * The editors work on the EditImage they are given and hand back the result of openOn, while the
 * CSV and card dialogs get a const image and return nothing.
 */
#include "app/BuilderHooks.h"

#include "cfcard/CCFDC.h"
#include "editors/alarms/ALA_BUN.h"
#include "editors/alarms/ALA_IND.h"
#include "editors/groups/CCommentDlg.h"
#include "editors/groups/DSP_PEN.h"
#include "editors/pens/PEN_F_BUN.h"
#include "editors/pens/PEN_IND.h"
#include "editors/pens/PEN_I_BUN.h"
#include "export/SET_CSV.h"
#include "link/OnlineRunner.h"

CBuilderHooks standardBuilderHooks(const LinkOptions& link) {
    CBuilderHooks hooks;
    hooks.comment = [](CBuilderDlg& w, EditImage& edit) {
        return CCommentDlg::openOn(edit, w.codec(), w.codePage(), &w);
    };
    hooks.penIndividual = [](CBuilderDlg& w, EditImage& edit, int firstPen) {
        return PEN_IND::openOn(edit, firstPen, w.codec(), w.codePage(), &w);
    };
    hooks.alarmIndividual = [](CBuilderDlg& w, EditImage& edit, int firstPen) {
        return ALA_IND::openOn(edit, firstPen, w.codec(), w.codePage(), &w);
    };
    hooks.inputPenBundle = [](CBuilderDlg& w, EditImage& edit) {
        return PEN_I_BUN::openOn(edit, w.codec(), w.codePage(), &w);
    };
    hooks.functionPenBundle = [](CBuilderDlg& w, EditImage& edit) {
        return PEN_F_BUN::openOn(edit, w.codec(), w.codePage(), &w);
    };
    hooks.alarmBundle = [](CBuilderDlg& w, EditImage& edit) {
        return ALA_BUN::openOn(edit, w.codec(), w.codePage(), &w);
    };
    // The groups travel as a reference to the caller's own 4 by 8 array, not as a copy.
    hooks.displayPens = [](CBuilderDlg& w, std::int32_t channels, std::int32_t penCount,
                           std::int32_t samplingMs, std::int32_t(&groups)[4][8]) {
        return DSP_PEN::openOn(w.image(), channels, penCount, samplingMs, groups, w.codec(),
                               w.codePage(), &w);
    };
    hooks.exportCsv = [](CBuilderDlg& w, const SettingImage& image) {
        SET_CSV dialog(image, w.codec().locale(), &w);
        dialog.runModal();
    };
    hooks.createCfData = [](CBuilderDlg& w, const SettingImage& image) {
        CCFDC dialog(image, w.uiLang(), &w);
        dialog.runModal();
    };
    // The link options are captured by value because the hook outlives this call. The inner
    // callback loads the settings before it updates the layout.
    hooks.linkExchange = [link](CBuilderDlg& w, LinkOperation operation) {
        runOnline(&w, operation, w.image(), w.uiLang(), w.codePage(), link, [&w] {
            w.LoadSettings();
            w.UpdateLayout();
        });
    };
    return hooks;
}
