// The grid fixture.
#include "GridFixture.h"

#include "ui/testing/Input.h"

GridOnForm::GridOnForm(int width, int height, int rows, int cols, int colWidth) {
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetName("GridTestForm");
    form_->SetClientSize(width, height);
    grid_ = new TLumoAndVesk2Grid(form_.get());
    grid_->SetName("Grid");
    grid_->SetBounds(0, 0, width, height);
    form_->Show();
    Settle();
    grid_->SetColCount(cols);
    grid_->SetRowCount(rows);
    for (int c = 0; c < cols; ++c)
        grid_->SetColWidths(c, colWidth);
    grid_->SetRowHeight(20);
    Settle();
}

GridOnForm::~GridOnForm() = default;

void GridOnForm::FillTexts() {
    for (int r = 0; r < grid_->RowCount(); ++r)
        for (int c = 0; c < grid_->ColCount(); ++c)
            grid_->SetText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c), false);
}

void GridOnForm::Settle() {
    for (int i = 0; i < 3; ++i)
        Application->ProcessMessages();
}

TColor GridOnForm::Pixel(int x, int y) {
    Settle();
    return grid_->PaintBox->Canvas().Pixel(x, y);
}

TPoint GridOnForm::CellCentre(int row, int col) {
    TRect r;
    grid_->GridtoXY(row, col, r);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

void GridOnForm::DragColumn(int col, int x) {
    grid_->SetOptions(grid_->Options() | goColMoving);
    grid_->SetColSelected(col, true);
    TPoint from = CellCentre(0, col);
    ui::testing::MouseDown(*grid_->PaintBox, from.X, from.Y);
    ui::testing::MouseMove(*grid_->PaintBox, x, from.Y);
    ui::testing::MouseUp(*grid_->PaintBox, x, from.Y);
}
