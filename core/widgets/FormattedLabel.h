// TFormattedLabel: a label that draws its caption in the line mark-up
// (MarkupText.h).  Its lines are rebuilt whenever the caption or the font
// changes, and every layout starts from the label's own font size, so what
// it draws never depends on an earlier paint.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "core/widgets/MarkupText.h"

namespace rv {

class TFormattedLabel : public QWidget {
  Q_OBJECT
public:
  explicit TFormattedLabel(QWidget* parent = nullptr);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  // With AutoSize the label is as wide as its widest line and as high as the
  // sum of its lines.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);

  const std::vector<TMarkupLine>& Lines() const { return lines_; }
  const TMarkupLayout& Layout() const { return layout_; }
  // The font a line is drawn in.
  QFont LineFont(const TMarkupLine& line) const;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void AdjustBounds();

  std::string caption_;
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  std::vector<TMarkupLine> lines_;
  TMarkupLayout layout_;
};

}  // namespace rv
