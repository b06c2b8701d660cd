// The program that links one whole layer library with the layers below it: it builds only
// when no code of the layer calls into a higher or a sibling layer. It is never run.
int main() { return 0; }
