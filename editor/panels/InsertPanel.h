#pragma once
// The ribbon's insertion tools: the "Picture" button, the shapes gallery's clicks and the six text buttons
// with the edit whose text they insert.

#include <span>
#include <string_view>

struct TPanelSite;

namespace ctl {
using N = std::string_view;
inline constexpr N AdvGlowButtonPicture = "AdvGlowButtonPicture";
inline constexpr N txtCommonText = "txtCommonText";
inline constexpr N BtnTxtSimple = "BtnTxtSimple";
inline constexpr N BtnTxtCircular = "BtnTxtCircular";
inline constexpr N BtnTxtProjective = "BtnTxtProjective";
inline constexpr N BtnTxtWavy = "BtnTxtWavy";
inline constexpr N BtnTxtOutlline = "BtnTxtOutlline";
inline constexpr N BtnTxtMemo = "BtnTxtMemo";
}  // namespace ctl

void BuildInsertPanel(TPanelSite& site);
std::span<const std::string_view> InsertPanelNames();
