# Sourced by the script tests that run the real show with tracks of their own.
# data_folder DIR: makes DIR/data, a data root whose pictures, shaders, point
# clouds and tune are links to the built ones and whose tracks are a copy the
# test may overwrite.
data_folder() {
    mkdir -p "$1/data"
    for shared in img raw shaders selvo_02.mp3; do
        ln -s "$BIN_DIR/data/$shared" "$1/data/$shared"
    done
    cp -r "$BIN_DIR/data/science" "$1/data/science"
}
