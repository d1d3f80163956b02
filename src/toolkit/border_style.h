// How the edge of a form, picture box, text box or list box is drawn. Every style
// but `none` takes one cell on each side; a form's frame shows its caption in its
// top line.
#pragma once

namespace daylo::tk {

enum class BorderStyle {
  none = 0,
  single = 1,       // a line all round
  twin = 2,         // a double line all round
  fixedSingle = 3,  // a line all round, the window's size fixed
};

}  // namespace daylo::tk
