#pragma once
// Draws a picture through an affine transform: every destination pixel centre is mapped back through the
// inverse into the source, sampled there bilinearly in 24.8 fixed point (optionally n x n times per pixel)
// and blended over the destination.

#include <memory>
#include <vector>

#include "imaging/dtpTransform.h"
#include "platform/Bitmap32.h"

struct TIntRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TdtpSampler {
public:
    virtual ~TdtpSampler() = default;

    // Keeps transform (not owned) and builds the owned inverse from it.
    void SetTransform(const TdtpTransform* transform);
    const TdtpTransform* Transform() const { return FTransform; }
    void SetDestination(TBitmap32* destination) { FDestination = destination; }
    TBitmap32* Destination() const { return FDestination; }
    // The document rectangle the destination shows; kept for the caller, sampling does not use it.
    void SetDestRect(const TFloatRect& r) { FDestRect = r; }
    const TFloatRect& DestRect() const { return FDestRect; }

    // Samples destination pixels (x + i, y), i < count; the result stays valid until the next call.
    virtual const TColor32* GetSpan(int x, int y, int count) = 0;
    virtual void Render(const TIntRect& sourceRect) = 0;

protected:
    const TdtpTransform* FTransform = nullptr;
    std::unique_ptr<TdtpTransform> FInverse;
    TBitmap32* FDestination = nullptr;
    TFloatRect FDestRect;
};

class TdtpMapSampler : public TdtpSampler {
public:
    TdtpMapSampler();

    void SetSource(const TBitmap32* source) { FSource = source; }
    const TBitmap32* Source() const { return FSource; }
    // n x n samples per pixel, n in 1..6; raises "Illegal oversampling value" otherwise.
    void SetOversampling(int n);
    int Oversampling() const { return FOversampling; }

    const TColor32* GetSpan(int x, int y, int count) override;
    void Render(const TIntRect& sourceRect) override;

    // The source at a 24.8 fixed-point position: bilinear inside, the outer colour on and beyond the
    // outermost pixels.
    TColor32 SampleFixed(int64_t x, int64_t y) const;

private:
    // The fixed-point source position of the centre of destination pixel (x, y) shifted by (ox, oy).
    void FixedStart(int x, int y, float ox, float oy, int64_t& x0, int64_t& y0) const;
    // Samples one span of destination centres shifted by (ox, oy) into out, `stride` pixels apart.
    void SampleSpan(int x, int y, int count, float ox, float oy, TColor32* out, int stride);
    // The samples at (x0 + 256 i, y0), i < count: a pure shift, with the same weights for every pixel.
    void SampleTranslatedSpan(int64_t x0, int64_t y0, int count, TColor32* out) const;
    // True when the span of count destination pixels from (x, y) samples the source at whole-pixel steps
    // along one source row, from the fixed-point position (x0, y0).
    bool ShiftedRow(int x, int y, int count, int64_t& x0, int64_t& y0);
    // Samples and merges only the pixels of such a span that can see a source pixel that is not clear.
    void MergeShiftedRow(int x, int y, int count, int64_t x0, int64_t y0, uint8_t master);
    // The samples at (x0 + FStepsX[from + i], y0 + FStepsY[from + i]), i < count, `stride` pixels apart.
    void SampleSteps(int64_t x0, int64_t y0, int from, int count, TColor32* out, int stride);
    // Whether the steps of the span stay on one source row (an unturned, scaled source) and the machine can
    // take them a column at a time.
    bool LevelSteps() const;
    // SampleSteps for steps that stay on one source row: the two source rows are blended once per column,
    // then each sample blends its two columns; the same bits as the bilinear rule sample by sample.
    // With reuse, the rows blended by the call before are taken again when they are the same rows at the same
    // weight and reach far enough: only within one GetSpan, since the source may change between calls.
    void SampleLevelSteps(int64_t x0, int64_t y0, int from, int count, TColor32* out, bool reuse = false);
    // GetSpan's n x n sub-samples along one source row each, added up channel by channel and averaged.
    void AverageLevelSpans(int x, int y, int count);
    // Samples and merges, through a linear inverse, only the run of the span between its first and last
    // pixels that map onto source pixels that are not clear.
    void MergeSteppedRow(int x, int y, int count, uint8_t master);
    // The same for n x n sub-samples a pixel: only the run between the first and last pixels of which some
    // sub-sample can see a source pixel that is not clear is sampled (each sub-sample at the position GetSpan
    // gives it), averaged and merged; the pixels around it average to clear, which leaves them as they were.
    void MergeOversampledRow(int x, int y, int count, uint8_t master);
    // The first and last pixels of a source row that are not clear (First > Last for a clear row),
    // measured when first asked for.
    struct TInk {
        int First, Last;
    };
    TInk InkOfRow(int row)
    {
        // Asked for again and again along the rows of a turned source: the measured rows answer inline.
        const TInk ink = FInkRows[static_cast<size_t>(row)];
        return ink.First != -1 ? ink : MeasureInkOfRow(row);
    }
    TInk MeasureInkOfRow(int row);

    const TBitmap32* FSource = nullptr;
    int FOversampling = 0;
    std::vector<TFloatPoint> FOffsets;
    std::vector<TColor32> FSpan;
    std::vector<TColor32> FSubSamples;
    std::vector<TColor32> FShifted;
    std::vector<int> FStepsX;
    std::vector<int> FStepsY;
    bool FTranslated = false;
    // FStepsX and FStepsY hold the steps of count pixels over these totals (count 0: none yet).
    void DistributeStepsOnce(int totalX, int totalY, int count);
    // The steps from pixel to pixel of the span of count pixels at (x, y) through a linear inverse, the same
    // for every sub-sample offset: they come once from the unshifted first and last centres.
    void PrepareLinearSteps(int x, int y, int count);
    int FStepsCount = 0, FStepsTotalX = 0, FStepsTotalY = 0;
    std::vector<TInk> FInkRows;      // First == -1: not measured yet
    std::vector<uint64_t> FColumns;  // the blended columns of SampleLevelSteps, 16 bits a channel
    // Which rows FColumns holds blended: source row Row over the next at weight Weight, columns First on.
    struct TBlendedRows {
        int Row = -1;
        uint32_t Weight = 0;
        int First = 0, Columns = 0;
    } FBlend;
    std::vector<uint16_t> FSums;  // AverageLevelSpans's channel sums
};
