// grid-demo ROWS: a window "Grid demo" whose client is one grid control of ROWS rows and 8 columns
// of stored texts (made up: "R<row> C<col>"), with one fixed row and column, row selection and
// column sizing and moving. When the window is closed it prints the selected rows, TopRow and LeftCol.
// A developer tool for trying the grid by hand; not part of kova.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "grid/LumoAndVesk2Grid.h"
#include "ui/ui.h"

namespace {

class TGridDemoForm : public TForm {
public:
    TGridDemoForm(TComponent* owner, int rows) : TForm(owner) {
        SetName("GridDemoForm");
        SetCaption("Grid demo");
        SetPosition(poScreenCenter);
        SetClientSize(800, 600);
        Grid = new TLumoAndVesk2Grid(this);
        Grid->SetName("Grid");
        Grid->SetAlign(alClient);
        Grid->SetColCount(8);
        Grid->SetRowCount(rows + 1);
        Grid->SetFixedRows(1);
        Grid->SetFixedCols(1);
        for (int c = 0; c < 8; ++c)
            Grid->SetColWidths(c, c == 0 ? 70 : 100);
        Grid->SetText(0, 0, "Row", false);
        for (int c = 1; c < 8; ++c)
            Grid->SetText(0, c, "Column " + std::to_string(c), false);
        for (int r = 1; r <= rows; ++r) {
            Grid->SetText(r, 0, std::to_string(r), false);
            for (int c = 1; c < 8; ++c)
                Grid->SetText(r, c, "R" + std::to_string(r) + " C" + std::to_string(c), false);
        }
        Grid->SetOptions(goRowSelect | goColSizing | goColMoving);
        OnClose = [this](TObject*, TCloseAction&) { Report(); };
    }

    void Report() {
        std::string rows;
        for (int r = 0; r < Grid->RowCount(); ++r)
            if (Grid->GetRowSelected(r)) rows += (rows.empty() ? "" : " ") + std::to_string(r);
        std::printf("Selected rows: %s\nTopRow: %d\nLeftCol: %d\n", rows.empty() ? "(none)" : rows.c_str(),
                    Grid->TopRow(), Grid->LeftCol());
        std::fflush(stdout);
    }

    TLumoAndVesk2Grid* Grid = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    long rows = -1;
    if (argc == 2) {
        char* end = nullptr;
        errno = 0;
        rows = std::strtol(argv[1], &end, 10);
        if (errno != 0 || end == argv[1] || *end != '\0') rows = -1;
    }
    if (rows < 1 || rows > 10000000) {
        std::fprintf(stderr, "usage: grid-demo ROWS   (ROWS: a whole number from 1 to 10000000)\n");
        return 2;
    }
    ui::ApplicationSession session(argc, argv);
    Application->SetTitle("Grid demo");
    Application->CreateForm<TGridDemoForm>(static_cast<int>(rows));
    Application->Run();
    return 0;
}
