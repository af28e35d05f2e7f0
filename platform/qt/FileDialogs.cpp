#include "platform/qt/FileDialogs.h"

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>

std::optional<std::string> ChooseFileDialog(QWidget* parent, const std::string& filterCaption) {
    QFileDialog dialog(parent);  // a new one each time
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromStdString(filterCaption));
    // "*.*" stands for every file, as it does on Windows; here names without a dot count too.
    if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters({QStringLiteral("*")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> ChooseFolderDialog(QWidget* parent, const std::string& caption) {
    QFileDialog dialog(parent, QString::fromStdString(caption));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::ReadOnly);  // no button for making a new folder
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
}

extern "C" int figurine_run_file_dialog(int argc, char** argv, const char* mode, const char* caption) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("figurine"));
    QApplication::setDesktopFileName(QStringLiteral("figurine"));
    const auto chosen = std::strcmp(mode, "folder") == 0 ? ChooseFolderDialog(nullptr, caption)
                                                         : ChooseFileDialog(nullptr, caption);
    if (!chosen) return 1;
    std::fwrite(chosen->c_str(), 1, chosen->size() + 1, stdout);  // with its NUL: a name may hold a newline
    return std::fflush(stdout) == 0 ? 0 : 1;
}
