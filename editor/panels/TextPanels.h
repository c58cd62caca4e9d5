#pragma once
// The text controls in all their copies: the Advanced Tools text containers, the ribbon's Text Tools bar,
// the legacy formatting tool bar and the legacy text panels. Every copy of a property comes from one row of
// the text commands' table; the font boxes offer the scalable families fontconfig knows.

#include <span>
#include <string>
#include <string_view>
#include <vector>

class QWidget;
struct TPanelSite;

void BuildTextPanels(TPanelSite& site);
std::span<const std::string_view> TextPanelsNames();

// Gives the window's font boxes these families to offer, the text each box shows kept.
void FillFontBoxes(QWidget& window, const std::vector<std::string>& families);
