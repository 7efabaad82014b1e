// The kova program's entry.
int main() { return 0; }
