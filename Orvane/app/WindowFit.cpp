/*
 * Pure geometry for placing a top-level window. The room left inside the available area after the
 * frame bounds the content size. firstGeometry centres the framed window and then clamps it so
 * that the frame's top-left stays on screen.
 */
#include "app/WindowFit.h"

#include <algorithm>

namespace orvane::WindowFit {

namespace {

QSize roomFor(const QRect& available, const QMargins& frame)
{
    return {available.width() - frame.left() - frame.right(), available.height() - frame.top() - frame.bottom()};
}

// One axis: the frame's start kept inside [low, high - length], the start winning when both cannot hold.
int keptStart(int frameStart, int frameLength, int low, int high)
{
    // Example: low 0, high 1000, length 1200 gives min(start, -200) = -200, then max(0, -200) = 0,
    // so the frame starts at low and overflows past high.
    return std::max(low, std::min(frameStart, high - frameLength));
}

} // namespace

QSize fittedSize(QSize wanted, QSize minimum, const QRect& available, const QMargins& frame)
{
    const QSize room = roomFor(available, frame);
    // std::max comes last, so minimum beats room: with room 500 wide and minimum 800, the width is
    // 800.
    return {std::max(minimum.width(), std::min(wanted.width(), room.width())),
            std::max(minimum.height(), std::min(wanted.height(), room.height()))};
}

QRect firstGeometry(QSize wanted, QSize minimum, const QRect& available, const QMargins& frame)
{
    const QSize size = fittedSize(wanted, minimum, available, frame);
    const QSize outer = size.grownBy(frame);
    // Centring uses the outer size so the whole frame is centred; frame.left() and frame.top() are
    // added back at the end to give the content's origin.
    const int left = keptStart(available.left() + (available.width() - outer.width()) / 2, outer.width(),
                               available.left(), available.left() + available.width());
    const int top = keptStart(available.top() + (available.height() - outer.height()) / 2, outer.height(),
                              available.top(), available.top() + available.height());
    return {left + frame.left(), top + frame.top(), size.width(), size.height()};
}

QMargins frameToFit(const QMargins& reported, double devicePixelRatio)
{
    if (reported.isNull() || devicePixelRatio == 1.0)
        return reported;
    // A null frame is returned unchanged, so an unknown frame stays zero rather than becoming one
    // pixel per side.
    return reported + QMargins(1, 1, 1, 1);
}

} // namespace orvane::WindowFit
