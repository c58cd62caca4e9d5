#pragma once
// The project the window benchmarks open: 25 square pages of 127 mm rendered at 300 dpi (an export of a page
// is 1500 x 1500 pixels), each with 40 shapes in a grid of 8 x 5 cells, by turns an ellipse with a drop
// shadow and a frame, a star filled with a gradient and a shadow, a text with a shadow, and a glowing
// ellipse; every third shape is turned. Pages differ in their colours and in which cells hold which kind.

#include <string>

inline constexpr int kWindowProjectPages = 25;
inline constexpr int kWindowProjectShapes = 40;
inline constexpr float kWindowProjectPageMm = 127;

// Writes the project to folder/pages25.mkw and returns that file's path.
std::string WriteWindowProject(const std::string& folder);
