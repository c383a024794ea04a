// The straightforward frame build, kept as the measure of the fast one.
#pragma once

// Every point through its shape's scalar formula (PlaceScalar) and PlotPoint, one at a time, with
// one library sine or cosine per angle. BuildFrame must give the same frame, pixel for pixel;
// this one stays as the measure of that and of its speed.
void ReferenceBuildFrame();
