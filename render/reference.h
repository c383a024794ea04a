#pragma once

// The straightforward frame build: every point through its ShapeTable function and PlotPoint,
// one library sine or cosine per angle per call. BuildFrame must give the same frame, pixel for
// pixel; this one stays as the measure of that and of its speed.
void ReferenceBuildFrame();
