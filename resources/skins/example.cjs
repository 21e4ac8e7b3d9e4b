/*
 * An example skin for Quillmere: a Qt style sheet.
 * To use it, copy it to "x/o.cjs" in the folder that holds the program's executable and
 * start the program. Any Qt style sheet works the same way.
 */

#Form1 {
    background-color: #dfe6ee;
}

QPushButton {
    color: #ffffff;
    background-color: #3c6e9f;
    border: 1px solid #24496e;
    border-radius: 4px;
    padding: 2px 8px;
}

QPushButton:hover {
    background-color: #4f86bb;
}

QPushButton:pressed {
    background-color: #24496e;
}

QPushButton:disabled {
    color: #d0d8e0;
    background-color: #8ea4ba;
}

QGroupBox {
    background-color: #eef2f6;
    border: 1px solid #9fb3c8;
    border-radius: 6px;
    margin-top: 10px;
}

QGroupBox::title {
    subcontrol-origin: margin;
    left: 10px;
    padding: 0 4px;
    color: #24496e;
}

QFrame#Frame2 {
    background-color: #eef2f6;
    border: none;
}

QRadioButton {
    background-color: #eef2f6;
    color: #1d2b38;
}

QLineEdit {
    background-color: #ffffff;
    border: 1px solid #9fb3c8;
    border-radius: 3px;
    padding: 1px 4px;
}

QTreeView {
    background-color: #ffffff;
    alternate-background-color: #f3f6f9;
    border: 1px solid #9fb3c8;
    selection-background-color: #3c6e9f;
    selection-color: #ffffff;
}

QHeaderView::section {
    background-color: #c9d6e3;
    color: #1d2b38;
    border: none;
    border-right: 1px solid #9fb3c8;
    padding: 2px 6px;
}

QProgressBar {
    background-color: #ffffff;
    border: 1px solid #9fb3c8;
    border-radius: 3px;
    text-align: center;
    color: #1d2b38;
}

QProgressBar::chunk {
    background-color: #7fb2e0;
}
