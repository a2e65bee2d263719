// Every library map fitted into a worksheet frame: nothing of its outline is cut.
#include <gtest/gtest.h>

#include "manifest.h"
#include "worksheet_fixture.h"

#include "canvas/picture.h"

#include <cmath>

using namespace kartavel;
using namespace kartavel::test;

namespace {

class LibraryFitFrame : public WorksheetFixture {};

} // namespace

TEST_F(LibraryFitFrame, FittedFrameShowsEveryMapWhole)
{
    for (const mapc::ManifestEntry &mapEntry : mapc::ReadManifest(MAPC_MANIFEST)) {
        SCOPED_TRACE(mapEntry.FileName());
        const canvas::Picture picture = canvas::LoadPictureFile(
            QString::fromStdString(std::string(MAPC_LIBRARY_DIR) + "/" + mapEntry.FileName()));
        for (const quint8 orientation : {kPortrait, kLandscape}) {
            Worksheet &ws = newWorksheet();
            if (orientation == kLandscape)
                ChangeOrientation(ws, kLandscape);
            canvas::Canvas &md = ws.mdMap;
            md.setPicture(picture);
            FitLoadedMap(ws);
            // The page limits the frame; then the teacher fits it to the map.
            AdjustLayout(ws);
            FitFrameToMap(ws);

            const double sx = md.PicXSize() / picture.size().width();
            const double sy = md.PicYSize() / picture.size().height();
            // The map's drawing ends at least 30 twips inside its picture at 100 %.
            const canvas::Object &frameLayer = picture.at(picture.findLayer(QStringLiteral("Frame")));
            double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
            for (const canvas::Object &o : picture.objects())
                for (const QPointF &p : o.points)
                    minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x()), minY = std::min(minY, p.y()),
                    maxY = std::max(maxY, p.y());
            EXPECT_GE(minX * sx, 30);
            EXPECT_GE(minY * sy, 30);
            EXPECT_LE(maxX * sx, md.PicXSize() - 30);
            EXPECT_LE(maxY * sy, md.PicYSize() - 30);

            // Every vertex of the outline lies inside the frame with room for half the frame
            // line, also where the page's limit and not the map sets the frame's size.
            const double room = 8;
            int cut = 0;
            for (canvas::Handle h : frameLayer.members) {
                for (const QPointF &p : picture.at(h).points) {
                    const double x = p.x() * sx - md.PicXOfs(), y = p.y() * sy - md.PicYOfs();
                    cut += x < room || x > md.Width() - room || y < room || y > md.Height() - room;
                }
            }
            EXPECT_EQ(cut, 0) << (orientation == kPortrait ? "portrait" : "landscape");
            ResetWorksheetGlobals();
        }
    }
}
