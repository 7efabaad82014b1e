// The open dialog as the user sees it: the filter text and the files it lists.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <set>

#include "ui/testing/Render.h"
#include "ui/testing/Responder.h"
#include "ui/ui.h"

namespace {

std::string MakeFolder(const std::vector<std::string>& files) {
    const std::string dir = std::string(KOVA_BINARY_DIR) + "/test-tmp/filedialog";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const std::string& f : files)
        std::ofstream(dir + "/" + f) << "x";
    return dir;
}

// The names the dialog's file list shows for its current folder.
std::set<std::string> ListedNames(QFileDialog& dialog) {
    std::set<std::string> names;
    auto* list = dialog.findChild<QListView*>("listView");
    if (!list || !list->model()) return names;
    QAbstractItemModel* model = list->model();
    const QModelIndex root = list->rootIndex();
    for (int r = 0; r < model->rowCount(root); ++r)
        names.insert(model->index(r, 0, root).data().toString().toStdString());
    return names;
}

} // namespace

TEST(FileDialog, ShowsThePatternAsWrittenAndMatchesItWithoutCase) {
    const std::string dir = MakeFolder({"sysrep.xls", "REPORT.XLS", "Mixed.Xls", "notes.txt"});
    TOpenDialog dialog(nullptr);
    dialog.Title = "Load TradeStation System Report";
    dialog.Filter = "Microsoft Excel File|*.xls";
    dialog.InitialDir = dir;

    std::string filterShown;
    std::set<std::string> listed;
    bool seen = false;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* qd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!qd) return;
        listed = ListedNames(*qd);
        // The folder is read in the background: wait until its files are listed (the time only
        // bounds a failing wait, for a fully loaded machine or an emulated processor).
        if (listed.size() < 3 && clock.elapsed() < 300000) return;
        seen = true;
        if (auto* combo = qd->findChild<QComboBox*>("fileTypeCombo"))
            filterShown = combo->currentText().toStdString();
        qd->resize(640, 400);
        qd->grab().save(QString::fromStdString(ui::testing::PngPath(KOVA_BINARY_DIR, "report-file-dialog")));
        qd->reject();
    });
    poll.start(50);
    ui::SetFileDialogHook(nullptr);
    EXPECT_FALSE(dialog.Execute());
    ui::testing::InstallFallbackHooks();
    poll.stop();

    ASSERT_TRUE(seen);
    EXPECT_EQ(filterShown, "Microsoft Excel File (*.xls)");
    EXPECT_EQ(listed, (std::set<std::string>{"sysrep.xls", "REPORT.XLS", "Mixed.Xls"}));
}
