#pragma once

// The evaluation settings of a worksheet window, read from the settings section "自动评估"
// when the window is made. Colours are stored as the settings file keeps them: red in the
// low byte, then green, then blue.
struct AutoEvaluateSettings
{
    // The mark a verdict draws.
    enum Mark { NoMark = -1, Triangle = 0, Circle = 1 };

    int qualifiedMark = Circle;
    int unqualifiedMark = Triangle;
    // 0: never ask before an outside value is taken.
    double warningMultiple = 1.5;
    int criticalColor = 255;
    int unqualifiedColor = 255;

    static AutoEvaluateSettings read();
    // The colour depth (1 to 5) of the circle and of the triangle picture.
    static int circleDepth();
    static int triangleDepth();
};
