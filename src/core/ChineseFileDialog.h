#pragma once

#include "core/Prompt.h"

#include <QFileDialog>

// The program's file and folder dialog, Qt's own (not the desktop's, which may speak another
// language) with Chinese conventions: the list of FileListModel, the home folder in the
// side bar as "主文件夹", the request's filters, folder, name and suffix.
class ChineseFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    ChineseFileDialog(const FileRequest& request, FileMode mode, AcceptMode accept);

private:
    void nameHomeFolder();
};
