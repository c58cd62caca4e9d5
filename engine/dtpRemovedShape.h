#pragma once
// Undo records that bring a removed shape back whole: a child of a shape, or a page of the document. The
// record keeps the shape's index, its Id, its packed form and the Ids of its descendants: records made
// earlier for the shape and its descendants name them by Id, so a rebuilt subtree must answer to the same Ids.

#include <cstdint>
#include <vector>

class TdtpCommand;
class TdtpDocument;
class TdtpPage;
class TdtpShape;

// The document's own records, beside the shapes' kinds: a removed page keeps a packed copy of itself as a
// removed child does; an added page is named by its Id.
inline constexpr uint8_t ckPageRemoved = 4;
inline constexpr uint8_t ckPageAdded = 5;

std::vector<uint8_t> PackRemovedShape(int index, const TdtpShape& shape);

struct TRemovedShape {
    int Index = 0;
    int Id = 0;
    std::vector<uint8_t> Packed;
    std::vector<int> DescendantIds;
};
// Throws when the record's data is damaged.
TRemovedShape ReadRemovedShape(const TdtpCommand& command);
// Gives a rebuilt shape and its descendants the Ids the record names (the descendants only while their
// number still matches).
void RestoreRemovedIds(TdtpShape& shape, const TRemovedShape& removed);

// Records the removal of the page at index as one step (to the redo list while an undo runs). A page that
// cannot be packed cannot come back, nor can the steps before it: the history is cleared.
void RecordPageRemoved(TdtpDocument& document, TdtpPage& page, int index);
// Records a page just added to the document as one step, which deletes it again (to the redo list while an
// undo runs).
void RecordPageAdded(TdtpDocument& document, TdtpPage& page);
// Applies a page record (ckPageRemoved or ckPageAdded); false when its page is gone.
bool ApplyPageCommand(TdtpDocument& document, const TdtpCommand& command);
