#include "editor/commands/NamesToCome.h"

#include <algorithm>
#include <vector>

#include "editor/commands/CommandStates.h"
#include "editor/commands/ObjectCommands.h"
#include "editor/commands/PanelSync.h"
#include "editor/commands/RibbonLayout.h"

namespace {

constexpr std::string_view kNamesToCome[] = {
    ctl::XTBShadowOpacity,
    ctl::dialTextNormalNewRotate,
    ctl::tbtnHorizondalFlip,
    ctl::tbtnVerticalFlip,
    ctl::AdvComboBoxFontSize,
    ctl::tbarTextscale,
    ctl::txtAdvTTextCaption,
    ctl::tbtnBold,
    ctl::tbtnItalics,
    ctl::tbtnUnderline,
    ctl::tbtnStrikeout,
    ctl::btnTextBold,
    ctl::btnTextItalic,
    ctl::btnTextUnderline,
    ctl::btnTextStrikeOut,
    ctl::btnBold,
    ctl::btnItai,
    ctl::btnUnderLine,
    ctl::btnstr,
    ctl::tbtnTextAlignleft,
    ctl::btnTextLeftAlign,
    ctl::btnLAlign,
    ctl::tbtnTextAlignCenter,
    ctl::btnTextCenterAlign,
    ctl::btnCAlign,
    ctl::tbtnTextAlignRight,
    ctl::btnTextRightAlign,
    ctl::btnRAlign,
    ctl::chkWordWrap,
    ctl::btnTextHFlip,
    ctl::btnTextFlipH,
    ctl::btnTextVFlip,
    ctl::btnTextFlipV,
    ctl::tbarTextopacity,
    ctl::AdvHomeTextFont,
    ctl::chkTextautosize,
    ctl::XTBCharSpace,
    ctl::chkTextOutline,
    ctl::cpbTextOutlineColor,
    ctl::tbarTextOutlineWidth,
    ctl::txtTextOutlineWidth,
    ctl::ccbOutLineTextColor,
    ctl::XTBOutlineWidth,
    ctl::XTBCircleAngle,
    ctl::XTBWavyTextVertW,
    ctl::XTBWavyTextVertA,
    ctl::XTBWavyTextVertS,
    ctl::XTBWavyTextHorW,
    ctl::XTBWavyTextHorA,
    ctl::XTBWavyTextHorS,
    ctl::XTBShadowBlurRadious,
    ctl::XTBShadowVPosition,
    ctl::XTBShadowHPosition,
    ctl::XTBShadowOpacity2,
    ctl::CcbShadowColor,
    ctl::XiTrackBarFrameWidth,
    ctl::XiTrackBarFrameSpacing,
    ctl::XiTrackBarFrameRadius,
    ctl::CcbFrameColor,
    ctl::XiTrackBarBlurOpacity,
    ctl::XiTrackBarBlurRadius,
    ctl::CcbBlurColor,
    ctl::XTBBrightness,
    ctl::XTBContrast,
    ctl::XTBHue,
    ctl::XTBSaturation,
    ctl::XTBLightness,
    ctl::XiTrackBarEmbossHeight,
    ctl::SepiaTrackbar,
    ctl::tbarOpacitygeneral,
    ctl::tbarBlurradius,
    ctl::tbarShadowopacity,
    ctl::tbarShadowhdisp,
    ctl::tbarShadowvdisp,
    ctl::tbarEmbossHeight,
    ctl::tbarTextradius,
    ctl::tbarObjectFrameWidth,
    ctl::tbarObjectFrameSpacing,
    ctl::tbarObjectFrameRadius,
    ctl::tbarWavyTextVertW,
    ctl::tbarWavyTextVertA,
    ctl::tbarWavyTextVertS,
    ctl::tbarWavyTextHorW,
    ctl::tbarWavyTextHorA,
    ctl::tbarWavyTextHorS,
    ctl::imageObjectPreview,
    ctl::tbarOpacityCommon,
    ctl::chkAllLayer,
    ctl::btnAllVisible,
    ctl::btnAllLock,
    ctl::btnAddLayer,
    ctl::btnDeleteLayer,
    ctl::btnMoveDown,
    ctl::btnMoveUp,
    ctl::Label36,
    ctl::CbWordWrap,
    ctl::XiTrackBar1,
    ctl::tbarObjectOPacity3,
};

const std::vector<std::string_view>& Sorted()
{
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> sorted(std::begin(kNamesToCome), std::end(kNamesToCome));
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return names;
}

}  // namespace

std::span<const std::string_view> NamesToCome()
{
    return kNamesToCome;
}

bool IsNameToCome(std::string_view name)
{
    return std::binary_search(Sorted().begin(), Sorted().end(), name);
}
