#pragma once
// Sets a flag for a scope and puts back what it was on every way out, an exception included, so that a guard
// flag (UpdatingControls, SelectionSyncOn, Busy) never stays set after a failed handler.

class TFlagHold {
public:
    TFlagHold(bool& flag, bool value) : FFlag(flag), FWas(flag) { FFlag = value; }
    ~TFlagHold() { FFlag = FWas; }
    TFlagHold(const TFlagHold&) = delete;
    TFlagHold& operator=(const TFlagHold&) = delete;

private:
    bool& FFlag;
    bool FWas;
};
