/*
 * Opens the base fixture's worksheet in a document window before each test and destroys the window
 * afterwards. doc() reaches that window's cell document, so it is usable only between SetUp and
 * TearDown.
 */
#pragma once

#include "WorksheetFixture.h"
#include "platform/cellview/TCell.h"
#include "worksheet/TformDocument.h"

#include <memory>

// The fixture's worksheet loaded in a document window of 800 x 600, not shown.
class WorksheetWindowFixture : public WorksheetFixture
{
protected:
    void SetUp() override
    {
        WorksheetFixture::SetUp();
        window = std::make_unique<TformDocument>(nullptr, 1, worksheetPt, project.get());
        ASSERT_TRUE(window->LoadDocument());
        window->resize(800, 600);
    }
    void TearDown() override
    {
        // window is still null if SetUp stopped before creating it.
        if (window)
            window->SetModified(false);
        window.reset();
        WorksheetFixture::TearDown();
    }

    CellDocument& doc() { return *window->docCell->document(); }

    std::unique_ptr<TformDocument> window;
};
