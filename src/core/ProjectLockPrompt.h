#pragma once

#include "core/ProjectLock.h"

#include <QString>

// What the user is told and asked when another run holds a project file.
class ProjectLockPrompt
{
public:
    // "张三（计算机 pc1，进程 42，自 2026-12-13 08:00 起，已 3 小时）"
    static QString HolderText(const ProjectLock::Holder& holder);
    // Takes lock on target, asking while another run holds it whether to open read-only
    // or, when the holder runs on another computer, to take the project over. False when
    // the project is not to be opened; else readOnly tells whether the lock was not taken.
    static bool Take(ProjectLock& lock, const QString& target, bool& readOnly);
};
