#pragma once
// What every command routine works on: the document, the editor state, the services and the window's
// frames. Routines take it first and keep nothing of it.

class TdtpDocument;
class TEditorServices;
class TMainFrames;
struct TEditorState;

struct TEditorContext {
    TdtpDocument& FDocument;
    TEditorState& State;
    TEditorServices& Services;
    TMainFrames& Frames;
};
