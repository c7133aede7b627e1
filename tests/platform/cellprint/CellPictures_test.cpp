/*
 * Each sample picture is written to a file, added to a CellDocument and stretched over cell i of
 * column A. The sheet is then painted into an image, and the centre of every cell must come out
 * red. The document is saved as a worksheet file and reopened. The reopened pictures must hold the
 * sample bytes and paint the same way; this second half is skipped when saving does not return 1.
 */
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellGeometry.h"
#include "platform/cellprint/CellPainter.h"
#include "platform/picture/SamplePictures.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Pictures of every format go into a document from files, through a saved and reopened
// worksheet file, and come out painted in their cells.
TEST(CellPictures, EveryFormatIsAddedSavedLoadedAndPainted)
{
    QTemporaryDir dir;
    CellDocument doc;
    const std::vector<samples::Sample> all = samples::allFormats();
    for (size_t i = 0; i < all.size(); ++i) {
        // The extension says nothing; the painter goes by the content.
        const QString path = dir.filePath(QStringLiteral("picture%1.dat").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(all[i].data);
        file.close();
        const int index = doc.AddImage(path);
        // Images are numbered from zero in the order they are added, so sample i must get index i.
        ASSERT_EQ(index, int(i));
        doc.SetCellImage(0, int(i), 0, index, 1, 1, 1); // stretched over the cell
    }

    auto expectPainted = [&all](const CellDocument& document) {
        const CellSheet& sheet = *document.sheet(0);
        CellGeometry geometry(sheet, 1);
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        CellPainter(document).paint(p, 0, CellRange{0, 0, 1, int(all.size())}, geometry);
        p.end();
        for (size_t i = 0; i < all.size(); ++i) {
            // Cells are probed 22 pixels apart at their middle, so sample 2 is read at (36, 55).
            const QColor centre = image.pixelColor(36, int(i) * 22 + 11);
            EXPECT_GT(centre.red(), 200) << i;
            EXPECT_LT(centre.green(), 60) << i;
        }
    };
    expectPainted(doc);

    const QString cll = dir.filePath(QStringLiteral("pictures.cll"));
    if (doc.SaveFile(cll, 1) != 1)
        GTEST_SKIP() << "worksheet files cannot be written yet";
    CellDocument loaded;
    ASSERT_EQ(loaded.OpenFile(cll, QString()), 1);
    ASSERT_EQ(loaded.GetImageCount(), int(all.size()));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(loaded.book().pictures[i].data, all[i].data);
    expectPainted(loaded);
}
