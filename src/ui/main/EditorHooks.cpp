#include "ui/main/EditorHooks.h"

#include "ui/cfcard/CfCardDialog.h"
#include "ui/editors/alarms/AlarmEditor.h"
#include "ui/editors/alarms/AlarmGrid.h"
#include "ui/editors/groups/CommentDialog.h"
#include "ui/editors/groups/DisplayGroupsDialog.h"
#include "ui/editors/pens/FunctionPenGrid.h"
#include "ui/editors/pens/InputPenGrid.h"
#include "ui/editors/pens/PenEditor.h"
#include "ui/export/CsvExportDialog.h"
#include "ui/export/PdfExport.h"
#include "ui/link/CompareDialog.h"
#include "ui/link/OnlineRunner.h"

EditorHooks standardBuilderHooks(const LinkOptions& link) {
    EditorHooks hooks;
    hooks.comment = [](MainWindow& w, EditImage& edit) {
        return CommentDialog::openOn(edit, w.codec(), w.codePage(), &w);
    };
    hooks.penIndividual = [](MainWindow& w, EditImage& edit, int firstPen) {
        return PenEditor::openOn(edit, firstPen, w.codec(), w.codePage(), &w);
    };
    hooks.alarmIndividual = [](MainWindow& w, EditImage& edit, int firstPen) {
        return AlarmEditor::openOn(edit, firstPen, w.codec(), w.codePage(), &w);
    };
    hooks.inputPenBundle = [](MainWindow& w, EditImage& edit) {
        return InputPenGrid::openOn(edit, w.codec(), w.codePage(), &w);
    };
    hooks.functionPenBundle = [](MainWindow& w, EditImage& edit) {
        return FunctionPenGrid::openOn(edit, w.codec(), w.codePage(), &w);
    };
    hooks.alarmBundle = [](MainWindow& w, EditImage& edit) {
        return AlarmGrid::openOn(edit, w.codec(), w.codePage(), &w);
    };
    hooks.displayPens = [](MainWindow& w, std::int32_t channels, std::int32_t penCount,
                           std::int32_t samplingMs,
                           std::int32_t(&groups)[kDisplayGroups][kDisplayGroupSlots]) {
        return DisplayGroupsDialog::openOn(w.image(), channels, penCount, samplingMs, groups,
                                           w.codec(), w.codePage(), &w);
    };
    hooks.exportCsv = [](MainWindow& w, const SettingImage& image) {
        CsvExportDialog dialog(image, w.codec().locale(), &w);
        dialog.runModal();
    };
    hooks.createCfData = [](MainWindow& w, const SettingImage& image) {
        CfCardDialog dialog(image, w.uiLang(), &w);
        dialog.runModal();
    };
    hooks.exportPdf = [](MainWindow& w, const SettingImage& image) {
        exportPdfReport(&w, image, w.codec().locale(), w.settingFilePath(), w.settingsChanged());
    };
    hooks.linkExchange = [link](MainWindow& w, LinkOperation operation) {
        const bool write =
            operation == LinkOperation::WriteAll || operation == LinkOperation::WriteRuntime;
        if (write && verifyWritesEnabled()) {
            writeAndVerify(&w, operation, w.image(), w.codec().locale(), w.codePage(), link);
            return;
        }
        runOnline(&w, operation, w.image(), w.uiLang(), w.codePage(), link, [&w] {
            w.loadSettings();
            w.updateLayout();
        });
    };
    hooks.compare = [link](MainWindow& w) {
        compareWithRecorder(&w, w.image(), w.codec().locale(), w.codePage(), link,
                            w.settingFileName());
    };
    return hooks;
}
