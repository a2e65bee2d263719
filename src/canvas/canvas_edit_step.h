#pragma once
// One recorded change of a canvas's picture, as an undo step holds it.
#include "canvas/canvas.h"

#include <QUndoCommand>

#include <functional>
#include <utility>
#include <vector>

namespace kartavel::canvas {

struct Canvas::EditStep {
    enum Kind { Generic, Move, Add, Remove };
    Kind kind = Generic;
    // Move: the moved objects; Add: the added ones; Remove: every removed
    // object with its members, in drawing order.
    QVector<Handle> handles;
    QPointF delta;
    // Add, Remove: the objects as they were (layers without their member
    // lists) and their positions in their parents' lists.
    std::vector<std::pair<Object, int>> objects;
    // Generic: one property, or the caller's own state.
    std::function<void()> undo, redo;
};

class Canvas::EditCommand : public QUndoCommand {
public:
    EditCommand(Canvas &canvas, const QString &text, std::vector<EditStep> steps);
    void undo() override;
    void redo() override;

private:
    Canvas &mCanvas;
    std::vector<EditStep> mSteps;
    bool mDone = true; // the changes were made before the step was pushed
};

} // namespace kartavel::canvas
