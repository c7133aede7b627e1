#pragma once

#include <QTabWidget>

// The tabs of the open projects; tells when a tab went away (a project closed), since the
// project takes its own tab out.
class ProjectTabs : public QTabWidget
{
    Q_OBJECT

public:
    using QTabWidget::QTabWidget;

signals:
    void pageRemoved();

protected:
    void tabRemoved(int index) override
    {
        QTabWidget::tabRemoved(index);
        emit pageRemoved();
    }
};
