#pragma once

class QFileDialog;

// The program's own file dialog in Russian on every desktop: the dialog drawn by Qt (the
// desktop's own may speak another language) with its captions set here, so that no English
// word ("Folder", "Look in") is left where the translation of the toolkit has a gap.
void UseRussianFileDialog(QFileDialog &dialog);
