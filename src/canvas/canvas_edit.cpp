// Undo steps and the clipboard of the canvas.
#include "canvas/canvas.h"
#include "canvas/canvas_edit_step.h"
#include "util/error.h"

#include <QClipboard>
#include <QHash>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>
#include <QUndoStack>

#include <exception>

namespace kartavel::canvas {

namespace {
// Clipboard contents larger than this are not taken: no teacher copies that
// much, and a hostile clipboard should not make us allocate without bound.
constexpr qsizetype kMaxClipboardBytes = 64 * 1024 * 1024;

// Copies `h` (a layer with its members) from one picture into a layer of
// another; answers the new handle. `added` collects every new handle in
// drawing order.
Handle CopyInto(Picture &to, const Picture &from, Handle h, Handle layer, QVector<Handle> &added)
{
    Object o = from.at(h);
    const QVector<Handle> members = o.members;
    o.selected = false;
    const Handle copy = to.addObject(layer, std::move(o));
    added.push_back(copy);
    for (Handle m : members)
        CopyInto(to, from, m, copy, added);
    return copy;
}

void Replay(Picture &picture, const Canvas::EditStep &step, bool forward)
{
    switch (step.kind) {
    case Canvas::EditStep::Move: {
        const QPointF d = forward ? step.delta : -step.delta;
        for (Handle h : step.handles)
            if (picture.contains(h))
                picture.move(h, d);
        return;
    }
    case Canvas::EditStep::Add:
    case Canvas::EditStep::Remove:
        if (forward == (step.kind == Canvas::EditStep::Add)) {
            for (const auto &[object, position] : step.objects)
                picture.restore(object, position);
        } else {
            picture.removeMany(step.handles);
        }
        return;
    case Canvas::EditStep::Generic:
        if (forward ? bool(step.redo) : bool(step.undo))
            (forward ? step.redo : step.undo)();
        return;
    }
}
} // namespace

Canvas::EditCommand::EditCommand(Canvas &canvas, const QString &text, std::vector<EditStep> steps)
    : QUndoCommand(text), mCanvas(canvas), mSteps(std::move(steps))
{
}

void Canvas::EditCommand::undo()
{
    for (auto it = mSteps.rbegin(); it != mSteps.rend(); ++it) {
        try {
            Replay(mCanvas.mPicture, *it, false);
        } catch (const KartavelError &) {
            // A part that no longer fits the picture is passed over; the rest comes back.
        }
    }
    mDone = false;
    mCanvas.afterReplay();
}

void Canvas::EditCommand::redo()
{
    if (mDone)
        return; // pushed after the changes were made
    for (const EditStep &step : mSteps) {
        try {
            Replay(mCanvas.mPicture, step, true);
        } catch (const KartavelError &) {
        }
    }
    mDone = true;
    mCanvas.afterReplay();
}

void Canvas::afterReplay()
{
    if (!mPicture.contains(mGroup))
        mGroup = kNoHandle;
    notify(CanvasChange::Picture);
}

void Canvas::BeginEdit(const QString &text)
{
    if (mEditDepth++ == 0) {
        mEditText = text;
        mSteps = new std::vector<EditStep>;
    }
}

void Canvas::EndEdit()
{
    if (mEditDepth <= 0)
        return;
    // Whatever the finisher throws, the step closes: an open step would
    // swallow every later edit into one that never ends.
    std::exception_ptr thrown;
    if (mEditDepth == 1 && mStepFinisher && !mFinishingStep && !mSteps->empty()) {
        mFinishingStep = true;
        try {
            mStepFinisher();
        } catch (const KartavelError &) {
            // What the finisher could not do stays undone; the step keeps the rest.
        } catch (...) {
            thrown = std::current_exception();
        }
        mFinishingStep = false;
    }
    if (--mEditDepth > 0)
        return;
    std::unique_ptr<std::vector<EditStep>> steps(mSteps);
    mSteps = nullptr;
    if (!steps->empty())
        mUndo->push(new EditCommand(*this, mEditText, std::move(*steps)));
    // The caller hears of a fault that is not ours, after the step is closed.
    if (thrown)
        std::rethrow_exception(thrown);
}

Canvas::EditScope::~EditScope()
{
    try {
        mCanvas.EndEdit();
    } catch (...) {
        // A destructor cannot pass it on; the step is closed all the same.
    }
}

void Canvas::RecordStep(std::function<void()> undo, std::function<void()> redo)
{
    EditStep step;
    step.undo = std::move(undo);
    step.redo = std::move(redo);
    record(std::move(step));
}

void Canvas::record(EditStep step)
{
    if (!mSteps)
        return;
    if (!mSteps->empty()) {
        EditStep &last = mSteps->back();
        // A drag is one move however many steps the pointer took; a paste
        // one addition however many objects came.
        if (step.kind == EditStep::Move && last.kind == EditStep::Move && last.handles == step.handles) {
            last.delta += step.delta;
            return;
        }
        if (step.kind == EditStep::Add && last.kind == EditStep::Add) {
            last.handles += step.handles;
            for (auto &o : step.objects)
                last.objects.push_back(std::move(o));
            return;
        }
    }
    mSteps->push_back(std::move(step));
}

void Canvas::recordAdded(Handle h)
{
    if (!mSteps)
        return;
    EditStep step;
    step.kind = EditStep::Add;
    step.handles = {h};
    Object o = mPicture.at(h);
    o.members.clear();
    step.objects.push_back({std::move(o), mPicture.positionOf(h)});
    record(std::move(step));
}

void Canvas::recordRemoval(const QVector<Handle> &victims)
{
    if (!mSteps || victims.isEmpty())
        return;
    QSet<Handle> gone;
    for (Handle h : victims)
        if (mPicture.contains(h))
            gone.insert(h);
    EditStep step;
    step.kind = EditStep::Remove;
    // In drawing order: layers come back before their members, and siblings
    // in the order of their old positions, so every position fits again.
    // Positions from one index per parent: a key losing thousands of rows
    // would otherwise search its member list once for each.
    QHash<Handle, QHash<Handle, int>> positions;
    const auto positionOf = [&](const Object &o) {
        auto it = positions.find(o.parent);
        if (it == positions.end()) {
            const Object *parent = mPicture.find(o.parent);
            const QVector<Handle> &list = parent ? parent->members : mPicture.topLevel();
            QHash<Handle, int> index;
            index.reserve(list.size());
            for (int i = 0; i < list.size(); ++i)
                index.insert(list[i], i);
            it = positions.insert(o.parent, std::move(index));
        }
        return it->value(o.handle, -1);
    };
    for (Handle h : mPicture.allInOrder()) {
        const Object &o = *mPicture.find(h);
        if (!gone.contains(h) && !gone.contains(o.parent))
            continue;
        gone.insert(h);
        Object copy = o;
        copy.members.clear();
        step.handles.push_back(h);
        step.objects.push_back({std::move(copy), positionOf(o)});
    }
    record(std::move(step));
}

// ------------------------------------------------------------ clipboard

QByteArray Canvas::copiedSelection() const
{
    const QVector<Handle> chosen = selection();
    Picture clip;
    clip.setSize(mPicture.size());
    QVector<Handle> added;
    for (Handle h : chosen) {
        // A member of a selected layer goes with its layer.
        bool underSelected = false;
        for (const Object *q = mPicture.find(mPicture.at(h).parent); q; q = mPicture.find(q->parent))
            underSelected = underSelected || q->selected;
        if (!underSelected)
            CopyInto(clip, mPicture, h, kNoHandle, added);
    }
    return EncodePicture(clip);
}

QVector<Handle> Canvas::pasteCopies(const QByteArray &bytes)
{
    if (bytes.size() > kMaxClipboardBytes)
        Raise(err::kBadFileFormat, QStringLiteral("The clipboard holds too much to paste."));
    const Picture clip = DecodePicture(bytes);
    const Handle layer = mPicture.contains(mGroup) ? mGroup : kNoHandle;
    QVector<Handle> added, top;
    for (Handle h : clip.topLevel())
        top.push_back(CopyInto(mPicture, clip, h, layer, added));
    for (Handle h : added)
        recordAdded(h);
    if (!top.isEmpty())
        mCurrent = top.last();
    setSelection(top); // notifies
    return top;
}

void Canvas::CopyObjects(int /*options*/, int /*what*/)
{
    if (selection().isEmpty())
        return; // the clipboard keeps what it had
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kObjectsMimeType), copiedSelection());
    QGuiApplication::clipboard()->setMimeData(data);
}

void Canvas::PasteObjects(int /*options*/, int /*what*/)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QString type = QString::fromLatin1(kObjectsMimeType);
    if (!data || !data->hasFormat(type))
        return;
    pasteCopies(data->data(type));
}

} // namespace kartavel::canvas
