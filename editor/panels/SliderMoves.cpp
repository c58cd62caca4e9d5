/*
 * One TUserAction, shared by three connections, spans a drag from press to release; release resets
 * it and so closes the group. Each action passes the slider's position to move, with ownGroup true
 * when no drag is open.
 */
#include "editor/panels/SliderMoves.h"

#include <QAbstractSlider>
#include <memory>

#include "editor/frame/Guarded.h"
#include "editor/commands/ObjectCommands.h"

void BindSliderMoves(TEditorContext& ctx, QAbstractSlider& slider,
                     std::function<void(int position, bool ownGroup)> move)
{
    TEditorContext* context = &ctx;
    auto drag = std::make_shared<std::unique_ptr<TUserAction>>();
    QObject::connect(&slider, &QAbstractSlider::sliderPressed, &slider, [context, drag] {
        Guarded("slider press", [&] { *drag = std::make_unique<TUserAction>(*context, true); });
    });
    QObject::connect(&slider, &QAbstractSlider::sliderReleased, &slider,
                     [drag] { Guarded("slider release", [&] { drag->reset(); }); });
    QObject::connect(
        &slider, &QAbstractSlider::actionTriggered, &slider,
        [&slider, drag, move = std::move(move)](int) { move(slider.sliderPosition(), *drag == nullptr); });
}
