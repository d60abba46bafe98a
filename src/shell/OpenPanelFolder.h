#pragma once

class QFileDialog;

// Open panels start in the folder the user last chose from, across launches: the folder a
// panel showed when it was accepted is kept in the user defaults ("LastOpenFolder"). A kept
// folder that is gone leaves the panel where Qt opens it.
void startInLastFolder(QFileDialog *panel);
