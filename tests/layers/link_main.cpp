// An empty program: linked with one whole library of a layer and only the
// libraries under it, it fails to link when the layer calls up into another.
int main() { return 0; }
