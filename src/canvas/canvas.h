#pragma once
// The canvas as the worksheet code sees it: one picture with the canvas's
// current object, its search, its layer groups, the view onto the picture
// (zoom, pan, the control's place on the page) and the export. Operations
// and properties carry the canvas's classic names so that the worksheet code
// reads like the canvas it was written for; everything underneath is the
// plain Picture model. No widget here: CanvasView shows a Canvas.
//
// Failing operations raise a KartavelError (util/error.h) for the caller's
// ErrorScope: 5 for an unusable argument or no current object, 9 for a
// member index out of range, file numbers from the picture files.
//
// Units: object coordinates are picture units (picture.h). PicXSize,
// PicYSize, PicXOfs and PicYOfs are twips of the displayed picture: the
// picture is shown PicXSize twips wide, and the control's left edge shows the
// point PicXOfs twips into it. Left, Top, Width and Height place the control
// on the page, in twips.
#include "canvas/picture.h"

#include <QImage>

#include <cmath>
#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;
class QUndoStack;

namespace kartavel::canvas {

// What changed, for whoever shows the canvas.
enum class CanvasChange { Picture, View, Geometry, Visibility };

// The events a view reports (handlers are set by the worksheet; none is required).
struct CanvasEvents {
    std::function<void(int keyCode)> keyDown;
    std::function<void(double xTwips, double yTwips)> click;
    // 1 selected, 2 created.
    std::function<void(int kind)> objectEvent;
    std::function<void()> lostFocus;
    // Whether the user may pick (select, move, delete) an object; objects it
    // refuses are passed over by clicks and the rubber band. None: any
    // object but a layer.
    std::function<bool(Handle)> pickable;
    // Whether a double click with the select tool opens the text `h` for
    // typing in place. None: no text is retyped.
    std::function<bool(Handle)> retypable;
};

// The look the text tool shows while a label is typed (the label itself
// takes its look from whoever handles the created event).
struct TextToolStyle {
    QString fontName;
    double fontSize = 12; // points at the picture's size
    ColorRef color = 0;
};

// The clipboard format of canvas objects: a picture file holding copies.
inline constexpr char kObjectsMimeType[] = "application/x-kartavel-canvas-objects";

class Canvas {
public:
    // Flags of FindObjectTags.
    static constexpr int kFindFirst = 0;
    static constexpr int kFindNext = 256;
    static constexpr int kFindLayers = 1536;
    // Argument of DeleteObjects that means "the selection".
    static constexpr int kSelection = 2;
    // Export options: the clip rectangle is in twips of the view (as PicXOfs)
    // rather than in picture units.
    static constexpr int kExportClipInView = 8;
    // Lines drawn as wide as on paper, also on a screen-sized image.
    static constexpr int kExportPaperWidths = 64;
    // SavePicture formats.
    static constexpr int kFormatOwn = 10;
    static constexpr int kFormatBmp = 1;
    static constexpr int kFormatWmf = 2;

    Canvas();
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    const Picture &picture() const { return mPicture; }
    // Replaces the picture; the view keeps its settings, the current object
    // and the groups are reset.
    void setPicture(Picture picture);
    // For bulk edits by code that knows the model; call pictureChanged() after.
    Picture &pictureForEdit() { return mPicture; }
    void pictureChanged() { notify(CanvasChange::Picture); }

    // ------------------------------------------------ picture files
    void LoadPicture(const QString &path);
    // format 10 our own picture file, 1 BMP of the view, 2 Windows metafile.
    void SavePicture(const QString &path, int option, int format);
    double OrigWidth() const { return mPicture.size().width(); }
    double OrigHeight() const { return mPicture.size().height(); }

    // ------------------------------------------------ view
    double PicXOfs() const { return mPicXOfs; }
    double PicYOfs() const { return mPicYOfs; }
    double PicXSize() const { return mPicXSize; }
    double PicYSize() const { return mPicYSize; }
    void setPicXOfs(double v);
    void setPicYOfs(double v);
    void setPicXSize(double v);
    void setPicYSize(double v);
    // 2 fits the picture into the control now (keeping its proportions); 0 keeps the size.
    int PicFit() const { return mPicFit; }
    void setPicFit(int v);
    // Off while a change takes several steps; turning it on shows the result.
    bool Redraw() const { return mRedraw; }
    void setRedraw(bool on);
    double Left() const { return mLeft; }
    double Top() const { return mTop; }
    double Width() const { return mWidth; }
    double Height() const { return mHeight; }
    void setLeft(double v);
    void setTop(double v);
    void setWidth(double v);
    void setHeight(double v);
    bool Visible() const { return mVisible; }
    void setVisible(bool v);
    int CanvasOption() const { return mCanvasOption; }
    void setCanvasOption(int v) { mCanvasOption = v; }
    // Screen pixels of the control to picture units.
    double ScreenToPicX(double pixel) const;
    double ScreenToPicY(double pixel) const;
    // The inverse, and the part of the picture the control shows.
    QPointF pictureToPixel(QPointF p) const;
    QRectF visiblePictureRect() const;
    double twipsPerPixel() const { return mTwipsPerPixel; }
    void setTwipsPerPixel(double v);
    // How many times larger than the view (at 1440 twips an inch) the
    // picture prints; the view draws fill patterns at the density they print
    // at. 0: patterns at their size on whatever device draws the view.
    double PrintScale() const { return mPrintScale; }
    void setPrintScale(double v) { mPrintScale = v > 0 && std::isfinite(v) ? v : 0; }

    // ------------------------------------------------ objects
    // The current object's handle; any other number (5 by custom) means none,
    // and the next search starts from the beginning.
    Handle Current() const { return mCurrent; }
    void setCurrent(Handle h) { mCurrent = h; }
    // Searches objects (layers only with kFindLayers) in drawing order for a
    // tag `name` ("*" any name; names ignore case) whose value is `value`;
    // from the start, or after the current object with kFindNext. Returns the
    // number of matching objects from the hit on and makes the hit current;
    // 0 when none, leaving Current as it was.
    int FindObjectTags(const QString &name, const QString &value, int flags);
    QString ObjTag(const QString &name) const;
    void setObjTag(const QString &name, const QString &value);
    // Several tags of the current object at once, as one recorded change
    // (names ignore case; the last of a repeated name wins).
    void setObjTags(const QVector<Tag> &changes);

    bool ObjVisible() const;
    void setObjVisible(bool v);
    bool ObjSelected() const;
    void setObjSelected(bool v);
    int ObjType() const;
    QString ObjText() const;
    void setObjText(const QString &v);
    double ObjLineWidth() const;
    void setObjLineWidth(double v);
    ColorRef ObjLineColor() const;
    void setObjLineColor(ColorRef v);
    int ObjLineStyle() const;
    void setObjLineStyle(int v);
    int ObjBackStyle() const;
    void setObjBackStyle(int v);
    QString ObjTransparent() const; // "1" or "0"
    void setObjTransparent(const QString &v);
    // Inside of shapes and areas: colour and FillPattern (0 .. kFillPatternCount - 1).
    ColorRef ObjFillColor() const;
    void setObjFillColor(ColorRef v);
    int ObjFillPattern() const;
    void setObjFillPattern(int v);
    QString ObjFontName() const;
    void setObjFontName(const QString &v);
    double ObjFontSize() const;
    void setObjFontSize(double v);
    ColorRef ObjTextColor() const;
    void setObjTextColor(ColorRef v);
    qint32 ObjStatus() const;
    void setObjStatus(qint32 v);

    // With a layer current, true makes it the group whose members the member
    // calls address, the layer that new objects join, and the selection.
    bool GroupSelect() const;
    void setGroupSelect(bool on);
    // Members of the group (the top level when there is none).
    int MemberCount(int which = 1) const;
    int MemberIndex() const;
    void setMemberIndex(int i);
    Handle group() const { return mGroup; }

    // Adds an object of `type` (text 10, picture 12, line 1, rectangle 2,
    // ellipse 4) spanning (x1, y1)-(x2, y2) to the group layer and makes it
    // current. Pictures take the image given to DrawPicture.
    Handle AddObject(int type, double x1, double y1, double x2, double y2);
    void DrawPicture(EmbeddedImage image) { mNextImage = std::move(image); }
    const EmbeddedImage &nextPicture() const { return mNextImage; }
    // kSelection deletes the selected objects; any other value is a handle.
    void DeleteObjects(int what);
    // Deletes every object of `handles` (layers with their members) as one
    // recorded change; a handle that is not there raises 5 and deletes nothing.
    void DeleteObjects(const QVector<Handle> &handles);
    // Moves the selected objects (a selected layer with its members).
    void MoveObjects(double dx, double dy, int flags = 4100);

    // The topmost shown object (not a layer) at `p` (picture units) within
    // `tolerance` units; hidden objects are never hit.
    Handle hitTest(QPointF p, double tolerance) const;
    // The same, passing over the objects `pickable` refuses.
    Handle hitTest(QPointF p, double tolerance, const std::function<bool(Handle)> &pickable) const;
    // Makes `h` the only selected object (none for kNoHandle).
    void selectOnly(Handle h);
    // The selected objects in drawing order; setting replaces the selection.
    // Selecting is no change of the picture: it is never an undo step.
    QVector<Handle> selection() const;
    void setSelection(const QVector<Handle> &handles);
    // Shown objects (not layers) lying wholly inside `area` that `pickable` accepts.
    QVector<Handle> objectsInside(const QRectF &area, const std::function<bool(Handle)> &pickable) const;
    // Whether the user may pick `h` (the events' pickable, else any object but a layer).
    bool isPickable(Handle h) const;

    // A freehand line through `points`, added like AddObject.
    Handle AddFreehand(const QVector<QPointF> &points);
    // Adds a ready-made object (a layer without members, say) at the end of
    // `layer` (kNoHandle: the top level), recorded like AddObject; it does
    // not become current. Answers its handle.
    Handle AddMadeObject(Handle layer, Object object);

    // ------------------------------------------------ clipboard
    // CopyObjects(272, 2) puts copies of the selection on the system
    // clipboard; PasteObjects(50, 2) adds what the clipboard holds to the
    // group layer, selected, keeping each object's own look.
    void CopyObjects(int options = 272, int what = kSelection);
    void PasteObjects(int options = 50, int what = kSelection);
    // The same without the clipboard: the selection's copies as bytes, and
    // adding such bytes (damaged bytes raise 31036). Answers the new handles.
    QByteArray copiedSelection() const;
    QVector<Handle> pasteCopies(const QByteArray &bytes);

    // ------------------------------------------------ undo
    // Every change of the picture made between BeginEdit and its EndEdit
    // (they nest; the outermost pair counts) becomes one step of the undo
    // stack named `text`. Changes outside a pair are not recorded: loading,
    // and the views' own hiding and showing of labels. Replacing the picture
    // empties the stack.
    void BeginEdit(const QString &text);
    // Closes the step even when the step finisher throws; an exception that
    // is not a KartavelError is passed on once the step is closed.
    void EndEdit();
    bool InEdit() const { return mEditDepth > 0; }
    // State kept beside the picture that belongs to the open step (a
    // counter, say): undo and redo run with the step's picture changes.
    void RecordStep(std::function<void()> undo, std::function<void()> redo);
    QUndoStack &undoStack() const { return *mUndo; }
    // Runs as the outermost edit step closes, with the step still open, so
    // that what it changes joins that step (the worksheet keeps its map key
    // in step with the fills this way). It runs once per step.
    void setStepFinisher(std::function<void()> finisher) { mStepFinisher = std::move(finisher); }

    // Text tool
    const TextToolStyle &textToolStyle() const { return mTextStyle; }
    void setTextToolStyle(const TextToolStyle &s) { mTextStyle = s; }

    // ------------------------------------------------ drawing tools (kept for the tools)
    int DrawTool() const { return mDrawTool; }
    void setDrawTool(int v) { mDrawTool = v; }
    int ClickMode() const { return mClickMode; }
    void setClickMode(int v) { mClickMode = v; }
    CanvasEvents &events() { return mEvents; }

    // ------------------------------------------------ export
    int ExportOptions() const { return mExportOptions; }
    void setExportOptions(int v) { mExportOptions = v; }
    double ClipLeft() const { return mClip.left(); }
    double ClipTop() const { return mClip.top(); }
    double ClipWidth() const { return mClip.width(); }
    double ClipHeight() const { return mClip.height(); }
    void setClipLeft(double v) { mClip.moveLeft(v); }
    void setClipTop(double v) { mClip.moveTop(v); }
    void setClipWidth(double v) { mClip.setWidth(v); }
    void setClipHeight(double v) { mClip.setHeight(v); }
    double ExportLeft() const { return mTarget.left(); }
    double ExportTop() const { return mTarget.top(); }
    double ExportWidth() const { return mTarget.width(); }
    double ExportHeight() const { return mTarget.height(); }
    void setExportLeft(double v) { mTarget.moveLeft(v); }
    void setExportTop(double v) { mTarget.moveTop(v); }
    void setExportWidth(double v) { mTarget.setWidth(v); }
    void setExportHeight(double v) { mTarget.setHeight(v); }
    // Draws the clip rectangle of the picture (only the current object when
    // Current names one, e.g. a layer) into the export rectangle, given in
    // the painter's logical coordinates.
    void ExportDC(QPainter &painter) const;
    void ExportDC(QPaintDevice *device) const;
    // Colour fills the export draws as patterns (RenderOptions::colourPatterns):
    // black-and-white printing sets it for a job; empty draws colours as they are.
    const QHash<ColorRef, quint8> &ExportColourPatterns() const { return mExportPatterns; }
    void setExportColourPatterns(const QHash<ColorRef, quint8> &table) { mExportPatterns = table; }
    // A picture painted behind the objects when the canvas is saved as BMP.
    const QImage &BackPicture() const { return mBackPicture; }
    void setBackPicture(const QImage &image) { mBackPicture = image; }

    // Draws what the control shows into `target` of any device: the picture
    // area of the view, and the back picture at its top-left corner.
    void renderView(QPainter &painter, const QRectF &target, bool withSelection = false) const;

    // Someone who shows the canvas: told about every change (unless Redraw is off).
    using Listener = std::function<void(CanvasChange)>;
    int addListener(Listener l);
    void removeListener(int id);

    // Opens and closes an edit step for a scope.
    class EditScope {
    public:
        EditScope(Canvas &canvas, const QString &text) : mCanvas(canvas) { canvas.BeginEdit(text); }
        ~EditScope();
        EditScope(const EditScope &) = delete;
        EditScope &operator=(const EditScope &) = delete;

    private:
        Canvas &mCanvas;
    };

    struct EditStep;
    class EditCommand;

private:
    Object &current();
    const Object &current() const;
    // The current object for a change of one property, recorded for undo.
    template <typename T> void setField(T Object::*field, const T &value);
    void record(EditStep step);
    void recordAdded(Handle h);
    void recordRemoval(const QVector<Handle> &victims);
    void afterReplay();
    void notify(CanvasChange c);
    void resetObjects();
    bool shownWithParents(const Object &o) const;

    Picture mPicture;
    Handle mCurrent = 5;
    Handle mGroup = kNoHandle;
    EmbeddedImage mNextImage;

    double mPicXOfs = 0, mPicYOfs = 0;
    double mPicXSize = 5000, mPicYSize = 5000;
    int mPicFit = 0;
    bool mRedraw = true;
    double mLeft = 0, mTop = 0, mWidth = 5040, mHeight = 5040;
    bool mVisible = true;
    int mCanvasOption = 0;
    double mTwipsPerPixel = 15;
    int mDrawTool = 0;
    int mClickMode = 0;
    CanvasEvents mEvents;

    int mExportOptions = 0;
    QRectF mClip;
    QRectF mTarget;
    QHash<ColorRef, quint8> mExportPatterns;
    double mPrintScale = 0;
    QImage mBackPicture;

    std::vector<std::pair<int, Listener>> mListeners;
    int mNextListener = 1;

    std::unique_ptr<QUndoStack> mUndo;
    int mEditDepth = 0;
    QString mEditText;
    std::vector<EditStep> *mSteps = nullptr;
    std::function<void()> mStepFinisher;
    bool mFinishingStep = false;
    TextToolStyle mTextStyle;
};

} // namespace kartavel::canvas
